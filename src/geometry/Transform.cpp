/*
 * Maps a data rectangle onto a client rectangle, linearly on both axes or logarithmically on the
 * ordinate, and draws outlines over the picture. The corners are the source, and the scales, in
 * pixels per data unit, are derived from them, so whatever moves a corner must recompute the
 * scales that depend on it. Setters check their input first and throw before changing anything.
 * Log limits are recomputed with the data rectangle, while a client change only adjusts the log
 * scale.
 */
#include "geometry/Transform.h"

#include "geometry/ClientClamp.h"
#include "platform/DrawContext.h"

#include <cmath>

CTransform::CTransform(qx::CPoint client1, qx::CPoint client2, const CDataPoint& data1, const CDataPoint& data2)
{
    CheckClient(client1, client2);
    CheckData(data1, data2);
    m_client1 = client1;
    m_client2 = client2;
    m_data1 = data1;
    m_data2 = data2;
    m_x_scale = (client2.x - client1.x) / (data2.m_x - data1.m_x);
    m_y_scale = (client2.y - client1.y) / (data2.m_y - data1.m_y);
    m_line1 = client1;
    m_line2 = client2;
    m_log_mode = 0;
    // Reads the corners stored above, so it has to come last.
    ComputeLogLimits();
}

void CTransform::CheckClient(qx::CPoint c1, qx::CPoint c2)
{
    if (!IsClientUsable(c1, c2))
        throw CTransformException(1, "Empty Client Rectangle");
}

void CTransform::CheckData(const CDataPoint& d1, const CDataPoint& d2)
{
    // Written as negated comparisons so that NaN throws as well. One flat axis is enough to refuse
    // the rectangle, since each extent is a divisor.
    if (!(std::fabs(d1.m_x - d2.m_x) >= 1e-25) || !(std::fabs(d1.m_y - d2.m_y) >= 1e-25))
        throw CTransformException(2, "Empty Data Rectangle");
}

double CTransform::Log10(double v)
{
    return std::log(v) / std::log(10.0);
}

double CTransform::Pow10(double v)
{
    return std::pow(10.0, v);
}

double CTransform::ClientToX(int px) const
{
    // With client 100..300 over data 0..10 the scale is 20, so pixel 150 gives 2.5.
    return (px - m_client1.x) / m_x_scale + m_data1.m_x;
}

double CTransform::ClientToY(int py) const
{
    // m_log1 holds the logarithm of the lower limit, hence the power of ten at the end.
    if (m_log_mode)
        return Pow10((py - m_client1.y) / m_log_scale + m_log1.m_y);
    return (py - m_client1.y) / m_y_scale + m_data1.m_y;
}

void CTransform::SetClientRect(qx::CPoint c1, qx::CPoint c2)
{
    CheckClient(c1, c2);
    m_client1 = c1;
    m_client2 = c2;
    m_x_scale = (c2.x - c1.x) / (m_data2.m_x - m_data1.m_x);
    m_y_scale = (c2.y - c1.y) / (m_data2.m_y - m_data1.m_y);
    // Without valid limits the log extent may be zero, so the division is skipped.
    if (m_log_valid == 1)
        m_log_scale = (c2.y - c1.y) / (m_log2.m_y - m_log1.m_y);
}

void CTransform::SetClientXRange(qx::CPoint c1, qx::CPoint c2)
{
    CheckClient(c1, c2);
    m_client1.x = c1.x;
    m_client2.x = c2.x;
    // The log scale depends on the client ordinates alone and needs no update here.
    m_x_scale = (c2.x - c1.x) / (m_data2.m_x - m_data1.m_x);
}

void CTransform::SetClientYRange(qx::CPoint c1, qx::CPoint c2)
{
    CheckClient(c1, c2);
    m_client1.y = c1.y;
    m_client2.y = c2.y;
    m_y_scale = (c2.y - c1.y) / (m_data2.m_y - m_data1.m_y);
    if (m_log_valid == 1)
        m_log_scale = (c2.y - c1.y) / (m_log2.m_y - m_log1.m_y);
}

void CTransform::ScaleClientRect(double f)
{
    const int cx = (m_client1.x + m_client2.x) / 2;
    const int cy = (m_client1.y + m_client2.y) / 2;
    // Each corner moves about the centre, truncated to whole pixels: 100..200 with f 0.5 becomes
    // 125..175. A factor that shrinks the rectangle too far makes SetClientRect throw.
    auto scale = [f](int c, int centre) { return centre + static_cast<int>((c - centre) * f); };
    SetClientRect(qx::CPoint(scale(m_client1.x, cx), scale(m_client1.y, cy)),
                  qx::CPoint(scale(m_client2.x, cx), scale(m_client2.y, cy)));
}

void CTransform::ShiftClientX(int dx)
{
    SetClientRect(qx::CPoint(m_client1.x + dx, m_client1.y), qx::CPoint(m_client2.x + dx, m_client2.y));
}

void CTransform::ShiftClientY(int dy)
{
    SetClientRect(qx::CPoint(m_client1.x, m_client1.y + dy), qx::CPoint(m_client2.x, m_client2.y + dy));
}

void CTransform::SetDataRect(const CDataPoint& d1, const CDataPoint& d2)
{
    CheckData(d1, d2);
    m_x_scale = (m_client2.x - m_client1.x) / (d2.m_x - d1.m_x);
    m_y_scale = (m_client2.y - m_client1.y) / (d2.m_y - d1.m_y);
    m_data1 = d1;
    m_data2 = d2;
    ComputeLogLimits();
}

void CTransform::SetYRange(const CDataPoint& r)
{
    // The pair holds a range, so its x is the ordinate of the first corner and its y that of the
    // second.
    SetDataRect(CDataPoint(m_data1.m_x, r.m_x), CDataPoint(m_data2.m_x, r.m_y));
}

void CTransform::SetYRangePadded(const CTransform& other)
{
    // Five percent of the other extent goes on each end: 0..100 becomes -5..105.
    const double e = std::fabs(other.m_data1.m_y - other.m_data2.m_y);
    SetDataRect(CDataPoint(m_data1.m_x, other.m_data1.m_y - 0.05 * e),
                CDataPoint(m_data2.m_x, other.m_data2.m_y + 0.05 * e));
}

void CTransform::SetLogScale(int flag)
{
    // A request for the log scale is dropped when the current data has no valid log limits.
    m_log_mode = (flag != 0 && m_log_valid == 1) ? 1 : 0;
}

void CTransform::ComputeLogLimits()
{
    m_log_valid = 0;
    const double y1 = m_data1.m_y;
    const double y2 = m_data2.m_y;
    // Negative or NaN limits leave the log scale invalid.
    if (!(y1 >= 0.0 && y2 >= 0.0))
        return;
    // Limits below 1 count as 1, which keeps zero out of the logarithm: 0..1000 gives 0..3.
    m_log1.m_y = y1 < 1.0 ? 0.0 : Log10(y1);
    m_log2.m_y = y2 < 1.0 ? 0.0 : Log10(y2);
    // Fails when both limits are at most 1, or when the ordinates run downwards.
    if (m_log2.m_y - m_log1.m_y > 1e-25) {
        m_log_scale = (m_client2.y - m_client1.y) / (m_log2.m_y - m_log1.m_y);
        m_log_valid = 1;
    }
}

int CTransform::ClipToClientRect(qx::CDrawContext* dc) const
{
    if (!dc)
        return 0;
    qx::CRect r(m_client1.x, m_client1.y, m_client2.x, m_client2.y);
    // The corners may come in either order, while a clip rectangle needs left before right and top
    // before bottom.
    r.NormalizeRect();
    dc->SelectClipRect(r);
    return 1;
}

namespace {

// The white pen in XOR mode, restored on exit: drawing a figure twice
// restores the picture.
class XorWhitePen {
public:
    explicit XorWhitePen(qx::CDrawContext& dc)
        : m_dc(dc), m_pen(dc.SelectPen(qx::kWhitePen)), m_rop(dc.SetROP2(qx::RasterOp::XorPen))
    {
    }
    ~XorWhitePen()
    {
        m_dc.SetROP2(m_rop);
        m_dc.SelectPen(m_pen);
    }
    // A copy would restore the former pen and mode a second time.
    XorWhitePen(const XorWhitePen&) = delete;
    XorWhitePen& operator=(const XorWhitePen&) = delete;

private:
    qx::CDrawContext& m_dc;
    qx::Pen m_pen;
    qx::RasterOp m_rop;
};

}  // namespace

void CTransform::DrawRubberBand(qx::CDrawContext* dc) const
{
    if (!dc)
        return;
    XorWhitePen xor_pen(*dc);
    // The fifth point repeats the first to close the outline.
    const qx::CPoint pts[5] = {{m_client1.x, m_client1.y},
                               {m_client1.x, m_client2.y},
                               {m_client2.x, m_client2.y},
                               {m_client2.x, m_client1.y},
                               {m_client1.x, m_client1.y}};
    dc->Polyline(pts, 5);
}

void CTransform::DrawLine(qx::CDrawContext* dc) const
{
    if (!dc)
        return;
    XorWhitePen xor_pen(*dc);
    // These ends start as the client corners, but the rectangle setters here do not move them.
    const qx::CPoint pts[2] = {m_line1, m_line2};
    dc->Polyline(pts, 2);
}

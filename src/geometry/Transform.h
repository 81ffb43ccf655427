// The linear mapping between a data rectangle and a client rectangle, with
// an optional base-10 logarithmic ordinate.
#pragma once

#include "geometry/ClientClamp.h"
#include "geometry/DataPoint.h"
#include "geometry/TransformException.h"
#include "platform/Geometry.h"

namespace qx {
class CDrawContext;
}

class CTransform {
public:
    CTransform() = default;
    // Throws CTransformException 1 "Empty Client Rectangle" or 2 "Empty Data Rectangle".
    CTransform(qx::CPoint client1, qx::CPoint client2, const CDataPoint& data1, const CDataPoint& data2);
    CTransform(const CTransform& other) = default;
    CTransform& operator=(const CTransform& other) = default;
    virtual ~CTransform() = default;

    // Client results are truncated toward zero and limited to +/-327,670,000.
    int XToClient(double x) const;
    int YToClient(double y) const;
    double ClientToX(int px) const;
    double ClientToY(int py) const;
    static double Log10(double v);
    static double Pow10(double v);

    virtual double ToDataX(double x) const { return x; }
    virtual double ToDataY(double y) const { return y; }
    virtual int DataXToClient(double x) const { return XToClient(x); }
    virtual int DataYToClient(double y) const { return YToClient(y); }
    virtual double OrientDeltaX(double dx) const { return dx; }
    virtual double OrientDeltaY(double dy) const { return dy; }

    // The setters raise before any field changes.
    void SetClientRect(qx::CPoint c1, qx::CPoint c2);
    void SetClientXRange(qx::CPoint c1, qx::CPoint c2);
    void SetClientYRange(qx::CPoint c1, qx::CPoint c2);
    // False for the corners the setters reject (an empty client rectangle).
    static bool IsClientUsable(qx::CPoint c1, qx::CPoint c2) { return c1.x != c2.x && c1.y != c2.y; }
    void ScaleClientRect(double f);
    void ShiftClientX(int dx);
    void ShiftClientY(int dy);
    void SetDataRect(const CDataPoint& d1, const CDataPoint& d2);
    // r carries the new y1 in its x and the new y2 in its y.
    void SetYRange(const CDataPoint& r);
    void SetYRangePadded(const CTransform& other);
    void SetLogScale(int flag);
    int IsLogScale() const { return m_log_mode; }

    double GetDataXMin() const { return m_data1.m_x; }
    double GetDataXMax() const { return m_data2.m_x; }
    double GetDataYMin() const { return m_data1.m_y; }
    double GetDataYMax() const { return m_data2.m_y; }
    int GetClientX1() const { return m_client1.x; }
    int GetClientY1() const { return m_client1.y; }
    int GetClientX2() const { return m_client2.x; }
    int GetClientY2() const { return m_client2.y; }
    // Clip of the device context to the client rectangle; 0 without a context.
    int ClipToClientRect(qx::CDrawContext* dc) const;
    // The client rectangle, or the line between the line points, in XOR white.
    void DrawRubberBand(qx::CDrawContext* dc) const;
    void DrawLine(qx::CDrawContext* dc) const;
    void SetLinePoints(qx::CPoint p1, qx::CPoint p2) { m_line1 = p1; m_line2 = p2; }
    void GetLinePoints(qx::CPoint& p1, qx::CPoint& p2) const { p1 = m_line1; p2 = m_line2; }

    qx::CPoint m_client1{0, 0};
    qx::CPoint m_client2{1, 1};
    CDataPoint m_data1{0.0, 0.0};
    CDataPoint m_data2{1.0, 1.0};
    double m_x_scale = 1.0;
    double m_y_scale = 1.0;
    CDataPoint m_log1{0.0, 0.0};
    CDataPoint m_log2{1.0, 1.0};
    double m_log_scale = 1.0;
    int m_log_valid = 0;
    int m_log_mode = 0;
    qx::CPoint m_line1{0, 0};
    qx::CPoint m_line2{1, 1};

private:
    void ComputeLogLimits();
    static void CheckClient(qx::CPoint c1, qx::CPoint c2);
    static void CheckData(const CDataPoint& d1, const CDataPoint& d2);
};

// Inline: every drawn point passes through these.
inline int CTransform::XToClient(double x) const
{
    return qx::display::TruncClamp(m_client1.x + (x - m_data1.m_x) * m_x_scale);
}

inline int CTransform::YToClient(double y) const
{
    if (m_log_mode) {
        if (y <= 0.0)
            return m_client1.y;
        return qx::display::TruncClamp(m_client1.y + (Log10(y) - m_log1.m_y) * m_log_scale);
    }
    return qx::display::TruncClamp(m_client1.y + (y - m_data1.m_y) * m_y_scale);
}

/*
 * Arithmetic on a pair of corners, each operation returning a new position and leaving its
 * operands as they were. Sums, differences and offsets work on plain integers, while scaled
 * coordinates pass through TruncClamp. The centre-scaling methods compute the centre from the
 * unscaled corners first, then move both corners relative to it.
 */
#include "display/WinPosition.h"

#include "geometry/ClientClamp.h"

namespace {

int Scaled(int c, double f) { return qx::display::TruncClamp(c * f); }

// Centre + trunc(f (c - centre)).
int AboutCentre(int c, int centre, double f) { return centre + qx::display::TruncClamp(f * (c - static_cast<double>(centre))); }

}  // namespace

CWinPosition CWinPosition::operator+(const CWinPosition& q) const
{
    return CWinPosition(qx::CPoint(m_corner1.x + q.m_corner1.x, m_corner1.y + q.m_corner1.y),
                        qx::CPoint(m_corner2.x + q.m_corner2.x, m_corner2.y + q.m_corner2.y));
}

CWinPosition CWinPosition::operator-(const CWinPosition& q) const
{
    return CWinPosition(qx::CPoint(m_corner1.x - q.m_corner1.x, m_corner1.y - q.m_corner1.y),
                        qx::CPoint(m_corner2.x - q.m_corner2.x, m_corner2.y - q.m_corner2.y));
}

CWinPosition CWinPosition::operator*(double f) const
{
    return CWinPosition(qx::CPoint(Scaled(m_corner1.x, f), Scaled(m_corner1.y, f)),
                        qx::CPoint(Scaled(m_corner2.x, f), Scaled(m_corner2.y, f)));
}

CWinPosition CWinPosition::Offset(qx::CPoint p) const
{
    return CWinPosition(qx::CPoint(m_corner1.x + p.x, m_corner1.y + p.y), qx::CPoint(m_corner2.x + p.x, m_corner2.y + p.y));
}

CWinPosition CWinPosition::ScaleAboutCentre(double f) const
{
    // Either order gives the same result, since each step changes one coordinate and reads nothing
    // of the other.
    return ScaleXAboutCentre(f).ScaleYAboutCentre(f);
}

CWinPosition CWinPosition::ScaleXAboutCentre(double f) const
{
    const int cx = (m_corner2.x - m_corner1.x) / 2 + m_corner1.x;
    CWinPosition r(*this);
    // With corners at 10 and 21 cx is 15; f = 0.5 gives 15 + trunc(-2.5) = 13 and 15 + trunc(3) =
    // 18.
    r.m_corner1.x = AboutCentre(m_corner1.x, cx, f);
    r.m_corner2.x = AboutCentre(m_corner2.x, cx, f);
    return r;
}

CWinPosition CWinPosition::ScaleYAboutCentre(double f) const
{
    const int cy = (m_corner2.y - m_corner1.y) / 2 + m_corner1.y;
    CWinPosition r(*this);
    r.m_corner1.y = AboutCentre(m_corner1.y, cy, f);
    r.m_corner2.y = AboutCentre(m_corner2.y, cy, f);
    return r;
}

CWinPosition CWinPosition::MoveLeftEdge(double dx) const
{
    CWinPosition r(*this);
    // m_corner2 stays put, so the width changes.
    r.m_corner1.x = qx::display::TruncClamp(m_corner1.x + dx);
    return r;
}

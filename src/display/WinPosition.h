// A pair of corners in window coordinates: a tile's place on a page, its
// data area, the frames of its cube drawings.
#pragma once

#include "platform/Geometry.h"

class CWinPosition {
public:
    CWinPosition() = default;
    CWinPosition(qx::CPoint c1, qx::CPoint c2) : m_corner1(c1), m_corner2(c2) {}
    CWinPosition(const CWinPosition& other) = default;
    CWinPosition& operator=(const CWinPosition& other) = default;
    virtual ~CWinPosition() = default;

    CWinPosition operator+(const CWinPosition& q) const;
    CWinPosition operator-(const CWinPosition& q) const;
    // Every coordinate multiplied and truncated toward zero.
    CWinPosition operator*(double f) const;
    CWinPosition Offset(qx::CPoint p) const;
    CWinPosition ScaleAboutCentre(double f) const;
    CWinPosition ScaleXAboutCentre(double f) const;
    CWinPosition ScaleYAboutCentre(double f) const;
    CWinPosition MoveLeftEdge(double dx) const;

    qx::CPoint m_corner1{0, 0};
    qx::CPoint m_corner2{0, 0};
};

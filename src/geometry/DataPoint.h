// A point in data units (abscissa, ordinate); also a (minimum, maximum)
// pair where a range is passed.
#pragma once

class CDataPoint {
public:
    CDataPoint() = default;
    CDataPoint(double x, double y) : m_x(x), m_y(y) {}
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    void ShiftX(double v) { m_x -= v; }
    void ScaleY(double f) { m_y *= f; }

    double m_x = 0.0;
    double m_y = 0.0;
};

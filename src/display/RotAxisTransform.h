// Rotation of points about an arbitrary axis through two points A and B.
#pragma once

class CRotAxisTransform {
public:
    CRotAxisTransform();
    CRotAxisTransform(const double a[3], const double b[3]);
    virtual ~CRotAxisTransform() = default;

    // Rotates `point` in place by `angle` radians about the axis A->B; a
    // degenerate axis (A = B) leaves it unchanged. Returns 1.
    int Rotate(double angle, double point[3]) const;

    int m_axis_flag = 1;  // 1: the axis is turned onto x, 0: onto z
    int m_degenerate = 0;  // A and B too close to give a direction
    double m_a[3] = {0.0, 0.0, 0.0};
    double m_b[3] = {1.0, 0.0, 0.0};
    // Applied to row vectors (x, y, z, 1).
    double m_forward[4][4];
    double m_inverse[4][4];

private:
    void SetUp();
};

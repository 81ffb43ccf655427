#include "display/RotAxisTransform.h"

#include <cmath>

namespace {

using Matrix = double[4][4];

void Identity(Matrix m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0 : 0.0;
}

// m = m * n, row vectors: m's transform first.
void Multiply(Matrix m, const Matrix n)
{
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0.0;
            for (int k = 0; k < 4; ++k)
                r[i][j] += m[i][k] * n[k][j];
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = r[i][j];
}

// The row-vector rotation of angle (c, s) in the plane of axes i and j:
// the identity with (i,i) = c, (i,j) = s, (j,i) = -s, (j,j) = c.
void PlaneRotation(Matrix m, int i, int j, double c, double s)
{
    Identity(m);
    m[i][i] = c;
    m[i][j] = s;
    m[j][i] = -s;
    m[j][j] = c;
}

}  // namespace

CRotAxisTransform::CRotAxisTransform()
{
    SetUp();
}

CRotAxisTransform::CRotAxisTransform(const double a[3], const double b[3])
{
    for (int i = 0; i < 3; ++i) {
        m_a[i] = a[i];
        m_b[i] = b[i];
    }
    SetUp();
}

void CRotAxisTransform::SetUp()
{
    m_axis_flag = 1;
    double d[3] = {m_b[0] - m_a[0], m_b[1] - m_a[1], m_b[2] - m_a[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double s = 0.0;
    if (len > 1e-200) {
        for (double& v : d)
            v /= len;
        s = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        if (s < 0.001) {
            m_axis_flag = 0;
            s = std::sqrt(d[1] * d[1] + d[2] * d[2]);
        }
    }
    Identity(m_forward);
    Identity(m_inverse);
    m_degenerate = !(len > 1e-200) || !(s > 1e-200);
    if (m_degenerate)
        return;

    double translate[4][4], back[4][4], r1[4][4], r2[4][4], r1_inv[4][4], r2_inv[4][4];
    Identity(translate);
    Identity(back);
    for (int i = 0; i < 3; ++i) {
        translate[3][i] = -m_a[i];
        back[3][i] = m_a[i];
    }
    if (m_axis_flag) {
        // About z until the direction lies in the x-z plane, then about y
        // onto the x axis. Row vector v * M with M(i,i)=c, M(i,j)=s maps
        // (v_i, v_j) to (c v_i - s v_j, s v_i + c v_j).
        const double cz = d[0] / s, sz = d[1] / s;
        PlaneRotation(r1, 0, 1, cz, -sz);       // (dx, dy) -> (s, 0)
        PlaneRotation(r1_inv, 0, 1, cz, sz);
        const double cy = s, sy = d[2];
        PlaneRotation(r2, 0, 2, cy, -sy);       // (s, dz) -> (1, 0)
        PlaneRotation(r2_inv, 0, 2, cy, sy);
    } else {
        // The direction lies near z: about x until it lies in the x-z plane
        // (y = 0), then about y onto the z axis.
        const double cx = d[2] / s, sx = d[1] / s;
        PlaneRotation(r1, 2, 1, cx, -sx);       // (dz, dy) -> (s, 0)
        PlaneRotation(r1_inv, 2, 1, cx, sx);
        const double c2 = s, s2 = d[0];
        PlaneRotation(r2, 2, 0, c2, -s2);       // (s, dx) -> (1, 0)
        PlaneRotation(r2_inv, 2, 0, c2, s2);
    }
    Identity(m_forward);
    Multiply(m_forward, translate);
    Multiply(m_forward, r1);
    Multiply(m_forward, r2);
    Identity(m_inverse);
    Multiply(m_inverse, r2_inv);
    Multiply(m_inverse, r1_inv);
    Multiply(m_inverse, back);
}

int CRotAxisTransform::Rotate(double angle, double point[3]) const
{
    if (m_degenerate)
        return 1;
    const double c = std::cos(angle), s = std::sin(angle);
    double rot[4][4];
    if (m_axis_flag)
        PlaneRotation(rot, 1, 2, c, s);
    else
        PlaneRotation(rot, 0, 1, c, s);
    double m[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = m_forward[i][j];
    Multiply(m, rot);
    Multiply(m, m_inverse);
    const double v[4] = {point[0], point[1], point[2], 1.0};
    double out[3];
    for (int j = 0; j < 3; ++j)
        out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
    for (int j = 0; j < 3; ++j)
        point[j] = out[j];
    return 1;
}

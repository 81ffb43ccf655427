/*
 * Maps points of a three-dimensional data box to integer client positions, with an optional colour
 * for each point. Construction validates the client corners and the three ranges, then caches the
 * reciprocal extents; SetRotation fills the matrix. Project reads all of that state, and the face,
 * axis-end and corner helpers do nothing but choose data coordinates to pass to it. Changing a
 * range member directly without its reciprocal would therefore skew every later projection.
 */
#include "display/3DTransform.h"

#include "geometry/ClientClamp.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a signed value into a 0..255 colour channel by magnitude, so -127.5 gives 127.
int Channel(double v)
{
    // |v| limited to 255 in floating point before the cast.
    const double a = std::fabs(v);
    // The negated test sends NaN here along with large values: NaN becomes 0, the rest 255, and
    // neither reaches the cast.
    if (!(a < 255.0))
        return a != a ? 0 : 255;
    return static_cast<int>(a);
}

}  // namespace

// 4 atan(1) is pi, so m_theta is 30 degrees. The cosine and sine read m_theta, which works because
// it is declared before them.
C3DTransform::C3DTransform()
    : m_theta(4.0 * std::atan(1.0) / 6.0), m_cos_theta(std::cos(m_theta)), m_sin_theta(std::sin(m_theta))
{
}

C3DTransform::C3DTransform(qx::CPoint client1, qx::CPoint client2, const CDataPoint& x_range,
                           const CDataPoint& y_range, const CDataPoint& z_range, double ox, double oy, double oz)
    : C3DTransform()
{
    // The client is tested before the ranges, so error 1 wins when both are bad.
    CheckClient(client1, client2);
    // The negated tests refuse NaN extents too.
    if (!(std::fabs(x_range.m_y - x_range.m_x) >= 1e-25))
        throw CTransformException(3, "Empty Data Range X");
    if (!(std::fabs(y_range.m_y - y_range.m_x) >= 1e-25))
        throw CTransformException(4, "Empty Data Range Y");
    if (!(std::fabs(z_range.m_y - z_range.m_x) >= 1e-25))
        throw CTransformException(5, "Empty Data Range Z");
    m_client1 = client1;
    m_client2 = client2;
    m_x_range = x_range;
    m_y_range = y_range;
    m_z_range = z_range;
    // A reversed range is accepted and gives a negative reciprocal: for 10 to 0 it is -0.1, so 10
    // still maps to the start of the unit interval and 0 to its end.
    m_x_inverse = 1.0 / (x_range.m_y - x_range.m_x);
    m_y_inverse = 1.0 / (y_range.m_y - y_range.m_x);
    m_z_inverse = 1.0 / (z_range.m_y - z_range.m_x);
    m_origin[0] = ox;
    m_origin[1] = oy;
    m_origin[2] = oz;
}

// One shared coordinate is enough to refuse, since width or height would be zero; mirrored corners
// pass.
void C3DTransform::CheckClient(qx::CPoint c1, qx::CPoint c2)
{
    if (c1.x == c2.x || c1.y == c2.y)
        throw CTransformException(1, "Empty Client Rectangle");
}

void C3DTransform::SetClientRect(qx::CPoint c1, qx::CPoint c2)
{
    // Checking before assigning keeps the old rectangle when this throws.
    CheckClient(c1, c2);
    m_client1 = c1;
    m_client2 = c2;
}

// Both corners move by the same amount, so the width and any mirroring are kept.
void C3DTransform::ShiftClientX(int dx)
{
    SetClientRect(qx::CPoint(m_client1.x + dx, m_client1.y), qx::CPoint(m_client2.x + dx, m_client2.y));
}

void C3DTransform::ShiftClientY(int dy)
{
    SetClientRect(qx::CPoint(m_client1.x, m_client1.y + dy), qx::CPoint(m_client2.x, m_client2.y + dy));
}

// Replaces the rotation rather than adding to it. Project reads only the matrix, so writing the
// stored angles alone would not turn the cube. With a = b = 0 and c at 90 degrees the first column
// becomes (0, 1, 0), which carries x onto y.
void C3DTransform::SetRotation(double a, double b, double c)
{
    m_rot_a = a;
    m_rot_b = b;
    m_rot_c = c;
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cc = std::cos(c), sc = std::sin(c);
    m_rotation[0][0] = cc * cb;
    m_rotation[0][1] = -sc * ca + cc * sb * sa;
    m_rotation[0][2] = sc * sa + cc * sb * ca;
    m_rotation[1][0] = sc * cb;
    m_rotation[1][1] = cc * ca + sc * sb * sa;
    m_rotation[1][2] = -cc * sa + sc * sb * ca;
    m_rotation[2][0] = -sb;
    m_rotation[2][1] = cb * sa;
    m_rotation[2][2] = cb * ca;
}

qx::CPoint C3DTransform::Project(double x, double y, double z, int* colour) const
{
    // Each coordinate becomes -0.5..0.5 inside its range, which puts the centre of the cube at
    // zero so that the rotation turns about it. Points outside the range are not refused.
    const double n[3] = {(x - m_x_range.m_x) * m_x_inverse - 0.5, (y - m_y_range.m_x) * m_y_inverse - 0.5,
                         (z - m_z_range.m_x) * m_z_inverse - 0.5};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m_rotation[i][0] * n[0] + m_rotation[i][1] * n[1] + m_rotation[i][2] * n[2] + 0.5;
    // r[0] is the receding axis and shifts the point left and down the unit square. Unrotated, the
    // corner at all three maxima has r = (1, 1, 1), giving sx = 1 - 0.5 * 0.866 = 0.567 and sy = 1
    // - 0.5 * 0.5 = 0.75.
    const double sx = r[1] - m_depth * m_cos_theta * r[0];
    const double sy = r[2] - m_depth * m_sin_theta * r[0];
    const double lim = qx::display::k3DClientLimit;
    // The offset is truncated towards the first corner before that corner is added: 0.567 of a
    // width of 100 gives 56.
    const int px = qx::display::TruncClamp(m_client1.x + std::trunc((m_client2.x - m_client1.x) * sx), lim);
    const int py = qx::display::TruncClamp(m_client1.y + std::trunc((m_client2.y - m_client1.y) * sy), lim);
    // Colours come from n, before rotation, so a data point keeps its colour while the cube turns.
    if (colour) {
        int red, green, blue;
        if (m_colour_mode == 1) {
            red = Channel(255.0 * (n[0] + 0.5));
            // This argument runs from -255 at x minimum to 0 at x maximum; Channel drops the sign,
            // so green fades as red grows.
            green = Channel(255.0 * (n[0] - 0.5));
            blue = 127;
        } else {
            // The centre of the cube is black and opposite faces match, because -0.5 and 0.5 both
            // give 255.
            red = Channel(510.0 * n[0]);
            green = Channel(510.0 * n[1]);
            blue = Channel(510.0 * n[2]);
        }
        *colour = red + 256 * green + 65536 * blue;
    }
    return qx::CPoint(px, py);
}

// These six give the centres of the cube's faces, the other two coordinates being held at
// mid-range.
qx::CPoint C3DTransform::ProjectXMax(int* colour) const { return Project(m_x_range.m_y, GetYCentre(), GetZCentre(), colour); }
qx::CPoint C3DTransform::ProjectYMax(int* colour) const { return Project(GetXCentre(), m_y_range.m_y, GetZCentre(), colour); }
qx::CPoint C3DTransform::ProjectZMax(int* colour) const { return Project(GetXCentre(), GetYCentre(), m_z_range.m_y, colour); }
qx::CPoint C3DTransform::ProjectXMin(int* colour) const { return Project(m_x_range.m_x, GetYCentre(), GetZCentre(), colour); }
qx::CPoint C3DTransform::ProjectYMin(int* colour) const { return Project(GetXCentre(), m_y_range.m_x, GetZCentre(), colour); }
qx::CPoint C3DTransform::ProjectZMin(int* colour) const { return Project(GetXCentre(), GetYCentre(), m_z_range.m_x, colour); }

// The ProjectOrigin functions give the ends of the axis lines through m_origin, which is in data
// units, instead of through the cube's centre.
qx::CPoint C3DTransform::ProjectOriginXMax(int* colour) const
{
    return Project(m_x_range.m_y, m_origin[1], m_origin[2], colour);
}
qx::CPoint C3DTransform::ProjectOriginYMax(int* colour) const
{
    return Project(m_origin[0], m_y_range.m_y, m_origin[2], colour);
}
qx::CPoint C3DTransform::ProjectOriginZMax(int* colour) const
{
    return Project(m_origin[0], m_origin[1], m_z_range.m_y, colour);
}
qx::CPoint C3DTransform::ProjectOriginXMin(int* colour) const
{
    return Project(m_x_range.m_x, m_origin[1], m_origin[2], colour);
}
qx::CPoint C3DTransform::ProjectOriginYMin(int* colour) const
{
    return Project(m_origin[0], m_y_range.m_x, m_origin[2], colour);
}
qx::CPoint C3DTransform::ProjectOriginZMin(int* colour) const
{
    return Project(m_origin[0], m_origin[1], m_z_range.m_x, colour);
}

void C3DTransform::GetCorners(qx::CPoint corners[8]) const
{
    const double xs[4] = {m_x_range.m_x, m_x_range.m_y, m_x_range.m_y, m_x_range.m_x};
    const double ys[4] = {m_y_range.m_x, m_y_range.m_x, m_y_range.m_y, m_y_range.m_y};
    // Corners i and i + 4 differ only in z, and successive i walk round a face, so edges join i to
    // (i + 1) % 4, the same pair plus 4, and i to i + 4.
    for (int i = 0; i < 4; ++i) {
        corners[i] = Project(xs[i], ys[i], m_z_range.m_x);
        corners[i + 4] = Project(xs[i], ys[i], m_z_range.m_y);
    }
}

void C3DTransform::GetAxesOrigin(double& ox, double& oy, double& oz) const
{
    ox = m_origin[0];
    oy = m_origin[1];
    oz = m_origin[2];
}

// The oblique (cabinet) projection of a data cube into a client rectangle:
// normalise to the unit cube, rotate about its centre, project with the
// receding axis at 30 degrees foreshortened to one half.
#pragma once

#include "geometry/DataPoint.h"
#include "geometry/TransformException.h"
#include "platform/Geometry.h"

class C3DTransform {
public:
    C3DTransform();
    // Throws CTransformException 1 (client), then 3, 4, 5 (x, y, z range).
    C3DTransform(qx::CPoint client1, qx::CPoint client2, const CDataPoint& x_range, const CDataPoint& y_range,
                 const CDataPoint& z_range, double ox, double oy, double oz);
    C3DTransform(const C3DTransform& other) = default;
    C3DTransform& operator=(const C3DTransform& other) = default;
    virtual ~C3DTransform() = default;

    void SetClientRect(qx::CPoint c1, qx::CPoint c2);
    void ShiftClientX(int dx);
    void ShiftClientY(int dy);
    // Angles in radians about x, y and z: R = Rz(c) Ry(b) Rx(a).
    void SetRotation(double a, double b, double c);
    // 0 position colouring, 1 a green-to-red ramp along x.
    void SetColourMode(int mode) { m_colour_mode = mode; }

    // Client point, limited to +/-32000; the colour (red + 256 green +
    // 65536 blue) when `colour` is given.
    qx::CPoint Project(double x, double y, double z, int* colour = nullptr) const;
    qx::CPoint ProjectXMax(int* colour = nullptr) const;
    qx::CPoint ProjectYMax(int* colour = nullptr) const;
    qx::CPoint ProjectZMax(int* colour = nullptr) const;
    qx::CPoint ProjectXMin(int* colour = nullptr) const;
    qx::CPoint ProjectYMin(int* colour = nullptr) const;
    qx::CPoint ProjectZMin(int* colour = nullptr) const;
    qx::CPoint ProjectOriginXMax(int* colour = nullptr) const;
    qx::CPoint ProjectOriginYMax(int* colour = nullptr) const;
    qx::CPoint ProjectOriginZMax(int* colour = nullptr) const;
    qx::CPoint ProjectOriginXMin(int* colour = nullptr) const;
    qx::CPoint ProjectOriginYMin(int* colour = nullptr) const;
    qx::CPoint ProjectOriginZMin(int* colour = nullptr) const;
    qx::CPoint ProjectZero() const { return Project(0.0, 0.0, 0.0); }
    // The cube's corners: z min face (x,y) = (min,min) (max,min) (max,max)
    // (min,max), then the same at z max.
    void GetCorners(qx::CPoint corners[8]) const;

    void GetAxesOrigin(double& ox, double& oy, double& oz) const;
    double GetXCentre() const { return 0.5 * (m_x_range.m_x + m_x_range.m_y); }
    double GetYCentre() const { return 0.5 * (m_y_range.m_x + m_y_range.m_y); }
    double GetZCentre() const { return 0.5 * (m_z_range.m_x + m_z_range.m_y); }
    CDataPoint GetXRange() const { return m_x_range; }
    CDataPoint GetYRange() const { return m_y_range; }
    CDataPoint GetZRange() const { return m_z_range; }

    qx::CPoint m_client1{0, 0};
    qx::CPoint m_client2{1, 1};
    CDataPoint m_x_range{0.0, 1.0};
    CDataPoint m_y_range{0.0, 1.0};
    CDataPoint m_z_range{0.0, 1.0};
    double m_origin[3] = {1.0, 1.0, 1.0};
    double m_x_inverse = 1.0;
    double m_y_inverse = 1.0;
    double m_z_inverse = 1.0;
    double m_theta;
    double m_cos_theta;
    double m_sin_theta;
    double m_depth = 0.5;
    double m_rot_a = 0.0;
    double m_rot_b = 0.0;
    double m_rot_c = 0.0;
    double m_rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int m_colour_mode = 0;

private:
    static void CheckClient(qx::CPoint c1, qx::CPoint c2);
};

// The "Geometry" page of the tile display sheet: how the tile is drawn,
// the 3D planes and the scatter-plot view.
#pragma once

#include "platform/PropertyPage.h"

class CTileGeometryPage : public qx::CPropertyPage {
public:
    enum : int {
        kGeometry2D = 1300,  // radio group: 2D, 3D, Factor Space, Scatter Plot, Annotation Tables, Slide Show
        kBackScaleX = 1310,
        kBackShiftX = 1311,
        kBackScaleY = 1312,
        kBackShiftY = 1313,
        kFrontScaleX = 1314,
        kFrontShiftX = 1315,
        kFrontScaleY = 1316,
        kFrontShiftY = 1317,
        kFrontShiftYLabel = 1318,
        kRotX = 1320,
        kRotY = 1321,
        kRotZ = 1322,
        kShiftX = 1323,
        kShiftY = 1324,
        kReverse = 1330,
        kPrincipalAxes = 1331,
        kEllipsoids = 1332,
        kForceThruMinimum = 1333,
        kMomentOfInertia = 1334,
        kMark683 = 1335,
        k2DScatter = 1336,
    };

    CTileGeometryPage();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The page shows degrees, the tile keeps radians.
    static double DegreesFromRadians(double radians);
    static double RadiansFromDegrees(double degrees);

    int m_geometry = 0;
    int m_back_scale_x = 0;
    int m_back_shift_x = 0;
    int m_back_scale_y = 0;
    int m_back_shift_y = 0;
    int m_front_scale_x = 0;
    int m_front_shift_x = 0;
    int m_front_scale_y = 0;
    int m_front_shift_y = 0;
    double m_rot_x = 0.0;  // degrees
    double m_rot_y = 0.0;
    double m_rot_z = 0.0;
    int m_shift_x = 0;
    int m_shift_y = 0;
    int m_reverse = 0;
    int m_principal_axes = 0;
    int m_ellipsoids = 0;
    int m_force_thru_minimum = 0;
    int m_moment_of_inertia = 0;
    int m_mark_68_3 = 0;
    int m_2d_scatter = 0;
};

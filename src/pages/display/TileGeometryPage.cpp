/*
 * Holds the geometry settings as plain members and edits them through radio buttons, number fields
 * and check boxes. The constructor builds the controls and makes each edit mark the page modified;
 * DoDataExchange copies between controls and members and checks the number ranges. Two static
 * helpers convert angles, but the page does not call them itself, so whoever fills the rotation
 * members or reads them back has to convert.
 */
#include "pages/display/TileGeometryPage.h"

#include "platform/DataExchange.h"

#include <cmath>

CTileGeometryPage::CTileGeometryPage() : CPropertyPage(139, "Geometry")
{
    BeginColumns();
    BeginGroup(-1, "Tile Geometry");
    // The ids run on from kGeometry2D in caption order, so "Slide Show" gets 1305 and is index 5
    // in m_geometry. Reordering the captions would change what a given index means.
    int id = kGeometry2D;
    for (const char* caption : {"2D", "3D", "Factor Space", "Scatter Plot", "Annotation Tables", "Slide Show"}) {
        AddRadioButton(id, caption, {}, id == kGeometry2D ? unsigned{qx::kStyleGroup} : 0u);
        ++id;
    }
    EndGroup();
    BeginGroup(-1, "Scatter Plot");
    AddStatic(-1, "Rot  X:", {}, qx::kStyleGroup);
    AddEdit(kRotX);
    AddStatic(-1, "Rot  Y:");
    AddEdit(kRotY);
    AddStatic(-1, "Rot  Z:");
    AddEdit(kRotZ);
    AddStatic(-1, "Shift  X:");
    AddEdit(kShiftX);
    AddStatic(-1, "Shift  Y:");
    AddEdit(kShiftY);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Back Plane");
    AddStatic(-1, "Scale X:", {}, qx::kStyleGroup);
    AddEdit(kBackScaleX);
    AddStatic(-1, "Shift X:");
    AddEdit(kBackShiftX);
    AddStatic(-1, "Scale Y:");
    AddEdit(kBackScaleY);
    AddStatic(-1, "Shift Y:");
    AddEdit(kBackShiftY);
    EndGroup();
    BeginGroup(-1, "Front Plane");
    AddStatic(-1, "Scale X:", {}, qx::kStyleGroup);
    AddEdit(kFrontScaleX);
    AddStatic(-1, "Shift X:");
    AddEdit(kFrontShiftX);
    AddStatic(-1, "Scale Y:");
    AddEdit(kFrontScaleY);
    // The label and field of this shift are created hidden, yet they are real controls:
    // DoDataExchange still exchanges the value and checks its range.
    AddStatic(kFrontShiftYLabel, "Shift Y:", {}, qx::kStyleHidden);
    AddEdit(kFrontShiftY, {}, qx::kStyleHidden);
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Options");
    AddCheckBox(kReverse, "Reverse Plot", {}, qx::kStyleGroup);
    AddCheckBox(kPrincipalAxes, "Display Principal Axes");
    AddCheckBox(kEllipsoids, "Display Ellipsoids");
    AddCheckBox(kForceThruMinimum, "Force through Minimum Values");
    AddCheckBox(kMomentOfInertia, "Moment of Inertia Perspective");
    AddCheckBox(kMark683, "Mark 68.3% Points");
    AddCheckBox(k2DScatter, "2D Plot Settings");
    EndGroup();
    EndColumns();

    // The 6 has to match the number of captions above, or an added button would not mark the page
    // modified.
    for (int i = kGeometry2D; i < kGeometry2D + 6; ++i)
        OnClicked(i, [this] { SetModified(); });
    for (int c : {kReverse, kPrincipalAxes, kEllipsoids, kForceThruMinimum, kMomentOfInertia, kMark683, k2DScatter})
        OnClicked(c, [this] { SetModified(); });
    for (int e : {kBackScaleX, kBackShiftX, kBackScaleY, kBackShiftY, kFrontScaleX, kFrontShiftX, kFrontScaleY,
                  kFrontShiftY, kRotX, kRotY, kRotZ, kShiftX, kShiftY})
        OnChanged(e, [this] { SetModified(); });
}

void CTileGeometryPage::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, kGeometry2D, m_geometry);
    qx::DDX_Text(dx, kRotX, m_rot_x);
    // Each range check comes right after the exchange of the same field, so it tests the value
    // just read. Shifts may be negative, whereas scales and rotations start at 0.
    qx::DDV_MinMaxDouble(dx, m_rot_x, 0.0, 360.0);
    qx::DDX_Text(dx, kRotY, m_rot_y);
    qx::DDV_MinMaxDouble(dx, m_rot_y, 0.0, 360.0);
    qx::DDX_Text(dx, kRotZ, m_rot_z);
    qx::DDV_MinMaxDouble(dx, m_rot_z, 0.0, 360.0);
    qx::DDX_Text(dx, kShiftX, m_shift_x);
    qx::DDV_MinMaxInt(dx, m_shift_x, -100, 100);
    qx::DDX_Text(dx, kShiftY, m_shift_y);
    qx::DDV_MinMaxInt(dx, m_shift_y, -100, 100);
    qx::DDX_Text(dx, kBackScaleX, m_back_scale_x);
    qx::DDV_MinMaxInt(dx, m_back_scale_x, 0, 100);
    qx::DDX_Text(dx, kBackShiftX, m_back_shift_x);
    qx::DDV_MinMaxInt(dx, m_back_shift_x, -100, 100);
    qx::DDX_Text(dx, kBackScaleY, m_back_scale_y);
    qx::DDV_MinMaxInt(dx, m_back_scale_y, 0, 100);
    qx::DDX_Text(dx, kBackShiftY, m_back_shift_y);
    qx::DDV_MinMaxInt(dx, m_back_shift_y, -100, 100);
    qx::DDX_Text(dx, kFrontScaleX, m_front_scale_x);
    qx::DDV_MinMaxInt(dx, m_front_scale_x, 0, 100);
    qx::DDX_Text(dx, kFrontShiftX, m_front_shift_x);
    qx::DDV_MinMaxInt(dx, m_front_shift_x, -100, 100);
    qx::DDX_Text(dx, kFrontScaleY, m_front_scale_y);
    qx::DDV_MinMaxInt(dx, m_front_scale_y, 0, 100);
    qx::DDX_Text(dx, kFrontShiftY, m_front_shift_y);
    qx::DDV_MinMaxInt(dx, m_front_shift_y, -100, 100);
    qx::DDX_Check(dx, kReverse, m_reverse);
    qx::DDX_Check(dx, kPrincipalAxes, m_principal_axes);
    qx::DDX_Check(dx, kEllipsoids, m_ellipsoids);
    qx::DDX_Check(dx, kForceThruMinimum, m_force_thru_minimum);
    qx::DDX_Check(dx, kMomentOfInertia, m_moment_of_inertia);
    qx::DDX_Check(dx, kMark683, m_mark_68_3);
    qx::DDX_Check(dx, k2DScatter, m_2d_scatter);
}

double CTileGeometryPage::DegreesFromRadians(double radians)
{
    // atan(1) is pi/4, the radian measure of 45 degrees, so the factor is 45 / (pi/4) = 180/pi; an
    // input of pi/2 gives 90.
    return radians * 45.0 / std::atan(1.0);
}

double CTileGeometryPage::RadiansFromDegrees(double degrees)
{
    // Inverts DegreesFromRadians up to rounding: 180 * (pi/4) / 45 = pi. Angles are not wrapped,
    // so 450 degrees gives 2.5 pi.
    return degrees * std::atan(1.0) / 45.0;
}

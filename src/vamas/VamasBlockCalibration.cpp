// Calibration shifts of a block: the shift added to its abscissa and the
// shifts last applied to its regions and components, and the calibration
// marks of history lines.
#include "vamas/VamasBlock.h"

namespace {

// Background types whose step centre (C of the cross section) moves with the region.
bool IsStepType(int type)
{
    switch (type) {
    case 36: case 37: case 41: case 42: case 61: case 72: case 73:
        return true;
    default:
        return false;
    }
}

// Moves a region's limits, position and, for the step types, its step centre.
void MoveRegion(CQuantRegion& region, double x)
{
    region.SetParameter(2, region.GetStart() + x);
    region.SetParameter(3, region.GetEnd() + x);
    region.SetParameter(13, region.GetPosition() + x);
    if (IsStepType(region.GetBackgroundType())) {
        double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
        region.GetCrossSection(b, c, d, t0);
        region.SetCrossSection(b, c + x, d, t0);
    }
}

void ApplyRegionShift(CQuantRegion& region, double x)
{
    MoveRegion(region, x);
    region.SetShift(region.GetShift() + x);
}

void RemoveRegionShift(CQuantRegion& region)
{
    MoveRegion(region, -region.GetShift());
    region.SetShift(0.0);
}

void EraseFirst(std::string& line, const char* mark)
{
    const std::size_t at = line.find(mark);
    if (at != std::string::npos)
        line.erase(at, std::char_traits<char>::length(mark));
}

}  // namespace

void CVamasBlock::ResetCalibrationShifts()
{
    m_calibration_shift = 0.0;
    m_region_calibration_shift = 0.0;
    m_component_calibration_shift = 0.0;
}

void CVamasBlock::SetCalibrationShift(double shift, int move_regions, int move_components, int add)
{
    m_calibration_shift = add ? m_calibration_shift + shift : shift;
    if (move_regions) {
        for (CQuantRegion& region : m_regions) {
            if (!add)
                RemoveRegionShift(region);
            ApplyRegionShift(region, shift);
        }
        m_region_calibration_shift = add ? m_region_calibration_shift + shift : shift;
    }
    if (move_components) {
        for (CComponent& component : m_components) {
            if (!add)
                component.RemoveShift();
            component.ApplyShift(shift);
        }
        m_component_calibration_shift = add ? m_component_calibration_shift + shift : shift;
    }
}

int CVamasBlock::StripCalibrationMarks(std::string& line) const
{
    if (line.find("Calib") == std::string::npos)
        return 0;
    EraseFirst(line, " Regions");
    EraseFirst(line, " Comps");
    return 1;
}

// Calibration shifts of a block: the shift added to its abscissa and the
// shifts last applied to its regions and components, and the calibration
// marks of history lines.
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"

namespace {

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
                region.RemoveShift();
            region.ApplyShift(shift);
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

// Replaying a block's processing history after a read, the calibration
// marks " Regions" and " Comps", and history look-ups.
#include "vamas/VamasBlock.h"

#include <cstring>

void CVamasBlock::MarkCalibrationLine(std::string& text) const
{
    if (text.find("Calib M =") == std::string::npos)
        return;
    if (GetNumberOfRegions() > 0 && text.find("Regions") == std::string::npos)
        text += " Regions";
    if (GetNumberOfComponents() > 0 && text.find("Comps") == std::string::npos)
        text += " Comps";
}

bool CVamasBlock::HasHistoryEntry(const char* text) const
{
    if (text == nullptr)
        return false;
    for (const std::string& line : m_history) {
        if (line.compare(0, std::strlen(text), text) == 0)
            return true;
    }
    return false;
}

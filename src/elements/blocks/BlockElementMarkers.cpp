// The element markers of a block placed by the main library.
#include "elements/blocks/BlockElementMarkers.h"

#include "elements/ElementLib.h"
#include "vamas/VamasBlock.h"

int GetElementMarkerPositions(const CVamasBlock& block, const CElementLib* library, std::vector<std::string>& names,
                              std::vector<double>& positions, std::vector<double>& values)
{
    if (!library)
        return 0;
    library->CollectElementLines(block.m_element_markers, names, positions, values);
    // Library positions of mass lines are masses.
    if (block.IsToFTimeBinSpectrum()) {
        for (double& position : positions)
            position = block.MassToTimeBin(position);
    } else if (block.IsISS()) {
        for (double& position : positions)
            position = block.ISSEnergyForMass(position);
    }
    return names.size() == positions.size() ? static_cast<int>(names.size()) : 0;
}

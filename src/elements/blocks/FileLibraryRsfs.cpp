// The sensitivity factors of a file's regions and components refilled from
// the element library that names them.
#include "elements/blocks/FileLibraryRsfs.h"

#include "elements/ElementLib.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

// The library must already be indexed, since the positions found by name are looked up in its
// index. The angle comes from the library's active file, not from `file`, so the two should be the
// same.
int UpdateRSFsFromElementLibrary(CVamasFile& file, const CElementLib* library)
{
    if (library == nullptr)
        return 1;
    for (CVamasBlock& block : file.m_blocks) {
        for (int i = 0; i < block.GetNumberOfRegions(); ++i) {
            CQuantRegion* region = block.GetRegion(i);
            std::string name;
            region->GetFieldText(0, name);
            int position = -1;
            // Names are trimmed before the lookup; a region without a match keeps its values.
            if (library->FindIndexByName(qx::Trim(name), position))
                library->SetRegionFromEntry(position, region);
        }
        for (int i = 0; i < block.GetNumberOfComponents(); ++i) {
            CComponent* component = block.GetComponent(i);
            int position = -1;
            // The two false flags ask for neither the width nor the line shape to be set.
            if (library->FindIndexByName(qx::Trim(component->GetName()), position))
                library->SetComponentFromEntry(position, component, false, false);
        }
    }
    return 1;
}

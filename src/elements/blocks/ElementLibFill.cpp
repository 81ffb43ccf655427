// Components and regions placed from the indexed lines of a library, with
// the active file's source-analyser angle.
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasFile.h"

namespace {

// The source-analyser angle of the active file; false without one.
bool ActiveFileAngle(double& angle)
{
    // Without an active file `angle` is left as the caller set it, so callers must test the result
    // before using it.
    const CVamasFile* file = CElementLib::GetActiveFile();
    if (!file)
        return false;
    angle = file->GetSourceAnalyserAngle();
    return true;
}

}  // namespace

// `position` counts in the energy index, not in the stored entries, so BuildIndex has to come
// first. The component is touched only after every check has passed.
bool CElementLib::SetComponentFromEntry(int position, CComponent* component, bool set_width,
                                        bool set_line_shape) const
{
    const CElLibEntry* entry = IndexedEntry(position);
    CBlockTransform transform;
    double angle = 0.0;
    if (!component || !entry || !GetActiveTransform(transform) || !ActiveFileAngle(angle))
        return false;
    return entry->FillComponent(component, transform, angle, set_width, set_line_shape);
}

bool CElementLib::SetRegionFromEntry(int position, CQuantRegion* region) const
{
    const CElLibEntry* entry = IndexedEntry(position);
    CBlockTransform transform;
    double angle = 0.0;
    // The test short-circuits from left to right: the transform and the angle are fetched only for
    // a valid region and entry, and FillRegion runs only when both were obtained.
    if (!region || !entry || !GetActiveTransform(transform) || !ActiveFileAngle(angle))
        return false;
    return entry->FillRegion(region, transform, angle);
}

// Both components are required. The transform and the angle are conditions only: the call fails
// without them, but ParseDoublets receives neither.
bool CElementLib::SetComponentsFromDoublet(int position, CComponent* main, CComponent* partner,
                                           int main_index) const
{
    const CElLibEntry* entry = IndexedEntry(position);
    CBlockTransform transform;
    double angle = 0.0;
    if (!main || !partner || !entry || !GetActiveTransform(transform) || !ActiveFileAngle(angle))
        return false;
    return entry->ParseDoublets(main, partner, main_index);
}

bool CElementLib::IndexedEntryHasDoublet(int position) const
{
    const CElLibEntry* entry = IndexedEntry(position);
    double angle = 0.0;
    // The angle is not used. Reading it makes the answer false when there is no active file, even
    // for an entry that has a doublet.
    if (!entry || !ActiveFileAngle(angle))
        return false;
    return entry->HasDoublet();
}

// Needs an active file for the angle but no active transform, unlike SetComponentFromEntry.
// `partner` is passed on unchanged to the entry.
bool CElementLib::SetComponentAtFileEnergy(int position, CComponent* component, bool partner) const
{
    const CElLibEntry* entry = IndexedEntry(position);
    double angle = 0.0;
    if (!component || !entry || !ActiveFileAngle(angle))
        return false;
    return entry->SetComponentRsfShare(component, angle, partner);
}

// The region counterpart of SetComponentAtFileEnergy, with the same preconditions: an indexed
// entry and an active file.
bool CElementLib::SetRegionAtFileEnergy(int position, CQuantRegion* region, bool partner) const
{
    const CElLibEntry* entry = IndexedEntry(position);
    double angle = 0.0;
    if (!region || !entry || !ActiveFileAngle(angle))
        return false;
    return entry->SetRegionRsfShare(region, angle, partner);
}

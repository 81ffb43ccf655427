// The regions list's copy buffer: regions copied from one block and pasted
// into the same or another block (of any document), shifted by the
// difference of the source energies for photoelectron spectra.
#include "pages/quant/RegionsList.h"

#include "pages/quant/QuantContext.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

namespace {

bool IsPhotoelectron(const CVamasBlock& block)
{
    return block.GetTechnique() == kTechniqueUPS || block.GetTechnique() == kTechniqueXPS;
}

// A block that reports no source energy counts as 0, so the shift arithmetic has a defined value.
double SourceEnergy(const CVamasBlock& block)
{
    double energy = 0.0;
    if (!block.GetSourceEnergy(energy))
        energy = 0.0;
    return energy;
}

}  // namespace

double CRegionsList::CopySourceEnergy(const CVamasBlock& block)
{
    return IsPhotoelectron(block) ? SourceEnergy(block) : 0.0;
}

// Moves a pasted region by target energy minus source energy: copied at 1250 and pasted at 1480,
// it shifts by +230. Equal energies give 0, and a target that is not UPS or XPS leaves the region
// as copied.
void CRegionsList::ShiftForTarget(CQuantRegion& region, const CVamasBlock& target, double source_energy)
{
    if (IsPhotoelectron(target))
        region.ApplyShift(SourceEnergy(target) - source_energy);
}

void CRegionsList::CopyCurrentRegion()
{
    // The buffer is emptied before the checks, so copying without a current region leaves nothing
    // to paste.
    m_copy_buffer.clear();
    CVamasBlock* block = GetActiveBlock();
    const int index = GetCurrentRegionIndex();
    if (!block || index < 0 || index >= block->GetNumberOfRegions())
        return;
    m_copy_buffer.push_back(*block->GetRegion(index));
    m_copy_source_energy = CopySourceEnergy(*block);
}

void CRegionsList::CopyAllRegions()
{
    m_copy_buffer.clear();
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i)
        m_copy_buffer.push_back(*block->GetRegion(i));
    // Stored beside the copies because a paste may come when another block is active and can no
    // longer ask the source.
    m_copy_source_energy = CopySourceEnergy(*block);
}

void CRegionsList::PasteRegions()
{
    if (Blocked())
        return;
    CVamasBlock* block = GetActiveBlock();
    if (!block)
        return;
    const int n = block->GetNumberOfRegions();
    const int i = GetCurrentRegionIndex();
    // An index beyond the last region stops the paste; an empty block goes on and simply receives
    // the buffer.
    if (n > 0 && i >= n)
        return;
    // Without a current region the copies go to the end, otherwise to the current position. With
    // region 1 current, two copies take indexes 1 and 2, and stepping d keeps them in buffer
    // order.
    int d = i < 0 ? n : i;
    for (const CQuantRegion& buffered : m_copy_buffer) {
        block->InsertRegionSlot(d);
        CQuantRegion& slot = *block->GetRegion(d);
        slot = buffered;
        ShiftForTarget(slot, *block, m_copy_source_energy);
        ++d;
    }
    CalculateBackground(*block);
    CalculateRegionAreas(*block);
}

// Appends the whole buffer to the block of each lead index, shifting every copy by that block's
// own source energy. Background and areas are recalculated once per block, after its last copy.
void CRegionsList::PasteRegionsToTiles()
{
    if (Blocked())
        return;
    CVamasFile* file = m_context->GetCurrentFile();
    std::vector<int> leads;
    if (!file || !m_context->GetLeadBlockIndices(leads))
        return;
    for (int index : leads) {
        CVamasBlock* block = file->GetBlock(index);
        if (!block)
            continue;
        for (const CQuantRegion& buffered : m_copy_buffer) {
            const int n = block->GetNumberOfRegions();
            block->InsertRegionSlot(n);
            CQuantRegion& slot = *block->GetRegion(n);
            slot = buffered;
            ShiftForTarget(slot, *block, m_copy_source_energy);
        }
        CalculateBackground(*block);
        CalculateRegionAreas(*block);
    }
}

/*
 * Checks that a list of blocks holds images of one size and copies the descriptive header fields
 * from one block to another, leaving its data alone.
 */
#include "images/ImageViewCommon.h"

#include "vamas/VamasBlock.h"

namespace images {

bool OneGridImages(const CVamasFile& file, const std::vector<int>& blocks, int& width, int& height)
{
    if (blocks.empty())
        return false;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* block = file.GetBlock(blocks[i]);
        int w = 0, h = 0;
        if (!block || !block->GetImageDimensions(w, h))
            return false;
        // The outputs are set from the first image, so they may already have changed when a later
        // image makes the check fail.
        if (i == 0) {
            width = w;
            height = h;
        } else if (w != width || h != height) {
            return false;
        }
    }
    return width >= 1 && height >= 1;
}

void CopySpectrumHeader(const CVamasBlock& from, CVamasBlock& to)
{
    to.SetBlockIdentifier(from.GetBlockIdentifier());
    to.SetTechnique(from.GetTechnique());
    to.SetAnalyserMode(from.GetAnalyserMode());
    std::string text;
    from.GetAnalysisSourceLabel(text);
    to.SetAnalysisSourceLabel(text);
    double energy = 0.0;
    // Zero is assigned again so that the target does not depend on what a failed read left behind.
    if (!from.GetSourceEnergy(energy))
        energy = 0.0;
    to.SetSourceEnergy(energy);
    from.GetSpeciesLabel(text);
    to.SetSpeciesLabel(text);
    from.GetTransitionLabel(text);
    to.SetTransitionLabel(text);
}

}  // namespace images

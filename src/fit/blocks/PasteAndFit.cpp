/*
 * Copies one block's component model into the first block of each tile and refits it there. Run
 * checks all tiles and asks for confirmation before anything is changed, then hands a per-tile
 * step to the caller's runner.
 */
#include "fit/blocks/PasteAndFit.h"

#include "fit/Component.h"
#include "fit/blocks/BlockFit.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

int CPasteAndFit::Run(CVamasFile& file, const CVamasBlock& reference, const std::vector<std::vector<int>>& tiles,
                      const Runner& run, qx::IReporter& reporter)
{
    if (tiles.empty() || tiles.front().empty() || !run)
        return 0;
    const std::size_t count = tiles.front().size();
    for (const std::vector<int>& blocks : tiles) {
        if (blocks.size() != count)
            return 0;
        for (int index : blocks) {
            const CVamasBlock* block = file.GetBlock(index);
            if (!block)
                return 0;
            if (block->GetNumberOfRegions() == 0) {
                reporter.Warn("Please ensure regions are defined for ALL VAMAS blocks in Tile List.");
                return 0;
            }
        }
    }
    if (!reporter.Confirm(qx::Format("You are about to Paste and Fit %d tiles.\n", static_cast<int>(tiles.size())) +
                          "Continue with the Fit?"))
        return 0;
    const bool irregular = file.GetExperiment().GetScanMode() == 1;
    // A copy taken before any fitting, so every tile starts from the same components.
    const std::vector<CComponent> model = reference.GetComponents();
    // The step captures locals by reference, so the runner has to finish with it before it
    // returns.
    return run(static_cast<int>(tiles.size()), [&](int item) {
        const std::vector<int>& blocks = tiles[static_cast<std::size_t>(item)];
        CVamasBlock* target = file.GetBlock(blocks.front());
        // The reference block is never refitted; its tile counts as skipped.
        if (!target || target == &reference)
            return false;
        SetComponentValues(*target, model);
        int failing = -1;
        // Links are flattened after the paste and before the fit, on the target's new components.
        target->FlattenComponentLinks(failing);
        if (blocks.size() > 1 || irregular)
            FitComponentsOverBlocks(*target, 0, &file, blocks, 1, nullptr, 0);
        else
            FitComponents(*target, 1, nullptr, 0, 1);
        // Background, areas and concentrations are recomputed after the fit, in this order, from
        // the refitted block.
        CalculateBackground(*target, 0);
        CalculateRegionAreas(*target);
        CalculateComponentConcentrations(*target);
        return true;
    });
}

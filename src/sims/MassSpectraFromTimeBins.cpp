// Checks around the time-to-mass rebinning.
#include "sims/MassSpectraFromTimeBins.h"

#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {

// Guards the time-to-mass rebinning done by CProcessing. Both entry points empty the result,
// refuse unsuitable blocks and then bin counts outside the accepted range, each with a message,
// and only then hand over to the engine. The view and the browser keep separate remembered bin
// counts, so a change in one leaves the other alone.
std::string BinRangeMessage()
{
    return qx::Format("Please enter a number of mass bins from %d to %d.", CMassSpectraFromTimeBins::kMinBins,
                      CMassSpectraFromTimeBins::kMaxBins);
}

}  // namespace

int& CMassSpectraFromTimeBins::RememberedViewBins()
{
    // Callers get a reference to this static, so a value written through it lasts until the
    // program ends; no range check happens here.
    static int bins = kDefaultBins;
    return bins;
}

int& CMassSpectraFromTimeBins::RememberedBrowserBins()
{
    static int bins = kDefaultBins;
    return bins;
}

bool CMassSpectraFromTimeBins::FromBlock(const std::string& title, const CVamasFile& file, const CVamasBlock& block,
                                         int bins, std::unique_ptr<CVamasFile>& result, std::string& message)
{
    result.reset();
    if (!block.IsToFTimeBinSpectrum()) {
        message = kNoCalibration;
        return false;
    }
    if (!IsValidBinCount(bins)) {
        message = BinRangeMessage();
        return false;
    }
    CProcessing processing;
    // From here on only the return value reports failure, as message is not written.
    return processing.RebinTimeToMass(title, &file, &block, result, bins) != 0;
}

bool CMassSpectraFromTimeBins::FromSelection(const std::string& title, const CVamasFile& file,
                                             const std::vector<const CVamasBlock*>& blocks, int bins,
                                             std::unique_ptr<CVamasFile>& result, std::string& message)
{
    result.reset();
    // Every block is checked before any rebinning starts, so one unsuitable block refuses the
    // whole selection; a null entry gives the message with an empty identifier.
    for (const CVamasBlock* block : blocks) {
        if (block == nullptr || !block->IsToFTimeBinSpectrum()) {
            message = std::string(kNoCalibration) + "\n" + (block ? block->GetBlockIdentifier() : std::string());
            return false;
        }
    }
    if (!IsValidBinCount(bins)) {
        message = BinRangeMessage();
        return false;
    }
    CProcessing processing;
    return processing.RebinTimeToMassSelection(title, &file, blocks, result, bins) != 0;
}

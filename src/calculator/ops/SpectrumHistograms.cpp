/*
 * Builds a new file in which each selected block is copied and its values are turned into a
 * histogram by ConvertToHistogram. The selection is checked first; then the new file gets the
 * source's header and file info, and its blocks are filled one by one. The file is handed to the
 * result after the last block, so an early return drops a partly filled one.
 */
#include "calculator/ops/SpectrumHistograms.h"

#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "processing/BlockNoise.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <memory>

namespace calculator {

CNewFileResult MakeHistograms(const CVamasFile& file, const std::vector<int>& selection, const std::string& title)
{
    CNewFileResult result;
    const CVamasExp& source_header = file.GetExperiment();
    if (source_header.GetExperimentMode() == kModeMAPSV || selection.empty())
        return result;
    // Checking the whole selection up front lets the copy loop dereference GetBlock(index) without
    // a null test.
    for (int index : selection) {
        if (file.GetBlock(index) == nullptr)
            return result;
    }

    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = source_header;
    out->CopyFileInfo(&file);
    out->GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
    const int count = static_cast<int>(selection.size());
    if (!out->SetNumberOfBlocks(count))
        return result;
    const CVamasExp& header = out->GetExperiment();
    const int scan_mode = source_header.GetScanMode() == kScanIrregular ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        const int index = selection[static_cast<std::size_t>(i)];
        double label = 0.0;
        const bool has_label = file.GetBlockLabelVariableValue(index, &label) != 0;
        CVamasBlock* block = out->GetBlock(i);
        try {
            block->CopyFrom(*file.GetBlock(index), header, i, 0, 0, 0);
        } catch (const CVamasException&) {
            return result;
        }
        ConvertToHistogram(*block, scan_mode);
        // A block without a label value keeps what the copy gave it.
        if (has_label)
            block->SetExperimentalVariableValue(label);
        block->SetTechnique(kTechniqueAESDir);
        block->SetNumberOfScans(1);
        block->SetSignalCollectionTime(1.0);
    }

    std::string name = dataops::CutExtension(title);
    // A title that already contains "_histogram" gets no second suffix.
    if (!qx::Contains(name, "_histogram"))
        name += "_histogram";
    out->BuildSpectralRegionList();
    out->GetExperiment().SetExperimentMode(kModeNORM);
    result.Take(std::move(out), name, name);
    return result;
}

}  // namespace calculator

/*
 * Copies the selected blocks into a new file and multiplies one variable of each by a single
 * factor. The factor is measured once, on the `measured` block, during the first pass of the loop
 * and then applies to every copy. The variable index also comes from that block, not from each
 * copy.
 */
#include "calculator/ops/PoissonAdjust.h"

#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "processing/BlockNoise.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace calculator {

CNewFileResult PoissonAdjustSelection(const CVamasFile& file, CVamasBlock& measured,
                                      const std::vector<int>& selection, const std::string& title)
{
    CNewFileResult result;
    if (selection.empty())
        return result;
    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = file.GetExperiment();
    out->CopyFileInfo(&file);
    if (!out->SetNumberOfBlocks(static_cast<int>(selection.size())))
        return result;
    const int variable = measured.GetActiveVariableIndex();
    double factor = 0.0;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const CVamasBlock* source = file.GetBlock(selection[i]);
        CVamasBlock* copy = out->GetBlock(static_cast<int>(i));
        if (source == nullptr || copy == nullptr)
            return result;
        copy->CopyFrom(*source, file.GetExperiment(), static_cast<int>(i), 0, 0, 0);
        copy->SetExperimentalVariableValueAt(0, source->GetExperimentalVariableValueAt(0));
        if (i == 0) {
            // The string goes in as a request and comes back as the result text, from which the
            // factor is read. Text that does not match the pattern ends the run without a file.
            std::string text = "poissonfactor";
            if (measured.HasAbscissaVariable())
                CalculatePoissonScaleFactorIrregular(measured, text, 0);
            else
                CalculatePoissonScaleFactor(measured, text, 0);
            if (qx::Scan(text.c_str(), "calc Poisson Scale Factor = %lg", &factor) != 1)
                return result;
        }
        int n = 0, m = 0;
        double* y = nullptr;
        double* unprocessed = nullptr;
        // A copy without this variable stays in the new file unscaled.
        if (!copy->GetOrdinateArray(variable, n, y) || y == nullptr)
            continue;
        for (int k = 0; k < n; ++k)
            y[k] *= factor;
        // The unprocessed data follows the scaled data, but only when both arrays have the same
        // length.
        if (copy->GetOriginalOrdinateArray(variable, m, unprocessed) && unprocessed != nullptr && m == n)
            std::copy(y, y + n, unprocessed);
    }
    out->BuildSpectralRegionList();
    // The suffix is added once, so adjusting an adjusted file does not stack it.
    std::string name = dataops::CutExtension(title);
    if (name.find("_poisson_adjusted") == std::string::npos)
        name += "_poisson_adjusted";
    result.Take(std::move(out), name, name);
    return result;
}

}  // namespace calculator

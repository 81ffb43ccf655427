/*
 * Splits spectra into their even and odd points and writes the halves to a new file. Both splits
 * follow the same path: NewFile makes the target and its blocks, NewBlock gives each block a
 * source header and room for half the points, and the loops then copy every second value. The
 * result is built in a local pointer and moved to the caller only at the end, so a failure part
 * way leaves the output null. The region list is built and the blocks are numbered once all of
 * them are filled.
 */
#include "processing/SpectrumSplit.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace {

// A new block `index` of `file` with the header of `from`, `variables`
// variables of `points` points and `label` as its experimental value.
CVamasBlock* NewBlock(const CVamasFile& source, const CVamasBlock& from, CVamasFile& file, int index, int variables,
                      int points, double label)
{
    CVamasBlock* block = file.GetBlock(index);
    if (!block)
        return nullptr;
    // The copied header brings the source's variable count and label value with it, so both are
    // set after the copy, and the ordinates are allocated once the number of variables is known.
    block->CopyHeaderFrom(from, source.GetExperiment(), index, 0, 0, 0);
    block->SetNumberOfCorrespondingVariables(variables);
    block->AllocateOrdinates(points);
    block->SetExperimentalVariableValue(label);
    return block;
}

// A new file with the source's experiment header and `blocks` blocks.
std::unique_ptr<CVamasFile> NewFile(const CVamasFile& source, int blocks, bool file_info)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment() = source.GetExperiment();
    if (file_info)
        file->CopyFileInfo(&source);
    // The blocks must exist before NewBlock asks for them by index, since it only looks them up.
    file->SetNumberOfBlocks(blocks);
    return file;
}

}  // namespace

bool CSpectrumSplit::ByOrdinate(const CVamasFile& source, const std::vector<int>& blocks,
                                std::unique_ptr<CVamasFile>& out)
{
    out.reset();
    if (blocks.empty())
        return false;
    const int count = static_cast<int>(blocks.size());
    auto file = NewFile(source, count, true);
    file->GetExperiment().SetScanMode(kScanIrregular);
    file->GetExperiment().SetExperimentMode(kModeMAP);
    for (int i = 0; i < count; ++i) {
        const int index = blocks[static_cast<std::size_t>(i)];
        const CVamasBlock* from = source.GetBlock(index);
        int n = 0;
        const double* y = nullptr;
        if (!from || !from->GetOrdinateArray(from->GetActiveVariableIndex(), n, y) || !y)
            return false;
        // Seven values give m = 3: the pairs (0,1), (2,3) and (4,5) are used and value 6 is
        // dropped.
        const int m = n / 2;
        double label = 0.0;
        source.GetBlockLabelVariableValue(index, &label);
        CVamasBlock* block = NewBlock(source, *from, *file, i, 2, m, label);
        if (!block)
            return false;
        block->SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        block->SetCorrespondingVariable(1, "Intensity", kUnitsDimensionless);
        block->SetAbscissaLabel("Intensity");
        block->SetAbscissaUnits(kUnitsDimensionless);
        // Variable 0 now holds the abscissa and variable 1 the data, so the header's regular start
        // and step no longer describe the points.
        block->SetAbscissaFromVariable(1);
        block->SetAbscissaVariableIndex(0);
        block->SetActiveVariableIndex(1);
        int nx = 0, ny = 0;
        double* x_out = nullptr;
        double* y_out = nullptr;
        // The arrays are checked against m before the copy loop writes m values to each; null
        // pointers are accepted only when there is nothing to copy.
        if (!block->GetOrdinateArray(0, nx, x_out) || !block->GetOrdinateArray(1, ny, y_out) || nx != m || ny != m ||
            (m > 0 && (!x_out || !y_out)))
            return false;
        for (int j = 0; j < m; ++j) {
            x_out[j] = y[2 * j];
            y_out[j] = y[2 * j + 1];
        }
    }
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    out = std::move(file);
    return true;
}

bool CSpectrumSplit::ByAbscissa(const CVamasFile& source, const std::vector<int>& blocks, bool label_time,
                                std::unique_ptr<CVamasFile>& out)
{
    out.reset();
    if (blocks.empty())
        return false;
    const int count = static_cast<int>(blocks.size());
    // Source block i becomes blocks 2i (even points) and 2i + 1 (odd points). With label_time the
    // general file information is not copied; the source-analyser angle is carried over on its own
    // instead.
    auto file = NewFile(source, 2 * count, !label_time);
    if (label_time) {
        file->SetSourceAnalyserAngle(source.GetSourceAnalyserAngle());
        file->SetLabelVariableNameAndUnits("Acquisition Time (s)", kUnitsDimensionless);
    }
    for (int i = 0; i < count; ++i) {
        const int index = blocks[static_cast<std::size_t>(i)];
        const CVamasBlock* from = source.GetBlock(index);
        int n = 0;
        const double* first = nullptr;
        // The length of variable 0 sets the number of points for all variables of both halves.
        if (!from || !from->GetOrdinateArray(0, n, first))
            return false;
        const int m = n / 2;
        const int variables = from->GetNumberOfCorrespondingVariables();
        const double start = from->GetDisplayAbscissaStart();
        const double step = from->GetDisplayAbscissaStep();
        double label = 0.0;
        source.GetBlockLabelVariableValue(index, &label);
        for (int half = 0; half < 2; ++half) {
            CVamasBlock* block = NewBlock(source, *from, *file, 2 * i + half, variables, m, label);
            if (!block)
                return false;
            // With start 10 and step 0.5 the even half starts at 10 and the odd half at 10.5, both
            // advancing by 1.
            block->SetAbscissaStart(start + half * step);
            block->SetAbscissaIncrement(2.0 * step);
            for (int v = 0; v < variables; ++v) {
                std::string name;
                e_units units = kUnitsDimensionless;
                from->GetCorrespondingVariable(v, name, units);
                block->SetCorrespondingVariable(v, name, units);
                int length = 0, points = 0;
                const double* in = nullptr;
                double* values = nullptr;
                if (!from->GetOrdinateArray(v, length, in) || !block->GetOrdinateArray(v, points, values) ||
                    (points > 0 && (!in || !values)))
                    return false;
                // The second condition stops at the end of a source variable that is shorter than
                // variable 0.
                for (int k = 0; k < points && 2 * k + half < length; ++k)
                    values[k] = in[2 * k + half];
            }
        }
    }
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    out = std::move(file);
    return true;
}

std::string CSpectrumSplit::ResultName(const std::string& title, const std::string& suffix, bool underscores)
{
    std::string name = title;
    if (underscores)
        std::replace(name.begin(), name.end(), ' ', '_');
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // The suffix is searched for anywhere in the name, not only at its end. "scan one.v2.vms" with
    // underscores and suffix "_split" gives "scan_one.v2_split".
    if (!qx::Contains(name, suffix))
        name += suffix;
    return name;
}

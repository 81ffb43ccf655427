/*
 * Adds up the spectra of all pixels that share a class label and builds a file with one block per
 * class. The label map is checked against the source file first, then each class scans the whole
 * map. The first readable pixel of a class shapes its block through SetUpClassBlock, and later
 * pixels are added straight into that block's ordinates. Labels, scan count and mean dwell time
 * are set at the end of each class.
 */
#include "images/ImageViewLutSpectra.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace images {

namespace {

// Block k set up from the row block of the first pixel of class k; the
// counts variable (its index) is returned in `counts`.
bool SetUpClassBlock(CVamasBlock& block, const CVamasBlock& row, const CVamasExp& header, int k, const double* y,
                     int n, int& counts)
{
    block.CopyHeaderFrom(row, header, k + 1, 0, 0, 0);
    const bool irregular = row.HasAbscissaVariable() != 0;
    block.SetNumberOfCorrespondingVariables(irregular ? 2 : 1);
    block.AllocateOrdinates(n);
    // With a stored abscissa, variable 0 holds the abscissa and variable 1 the counts; otherwise
    // the counts are variable 0. The caller needs this index to find the array it sums into.
    counts = irregular ? 1 : 0;
    block.SetCorrespondingVariable(counts, "Intensity", kUnitsDimensionless);
    block.SetActiveVariableIndex(counts);
    if (irregular) {
        std::string label;
        e_units units = kUnitsEV;
        const int a = row.GetAbscissaVariableIndex();
        row.GetCorrespondingVariable(a, label, units);
        if (label.empty()) {
            label = "Kinetic Energy";
            units = kUnitsEV;
        }
        block.SetCorrespondingVariable(0, label, units);
        block.SetAbscissaFromVariable(1);
        block.SetAbscissaVariableIndex(0);
        int m = 0;
        const double* from = nullptr;
        double* to = nullptr;
        int count = 0;
        if (!block.GetOrdinateArray(0, count, to) || !to)
            return false;
        // The row's abscissa is copied only when its length fits; otherwise the points are
        // numbered 0, 1, 2 and so on.
        if (row.GetOrdinateArray(a, m, from) && from && m == count)
            std::copy(from, from + m, to);
        else
            for (int i = 0; i < count; ++i)
                to[i] = i;
    }
    double* to = nullptr;
    int count = 0;
    if (!block.GetOrdinateArray(counts, count, to) || !to)
        return false;
    std::copy(y, y + std::min(n, count), to);
    return true;
}

}  // namespace

bool SumSpectraByFalseColour(const CImageSource& source, const std::vector<int>& labels, int width, int height,
                             const std::string& description, std::string* message)
{
    if (!source.file)
        return false;
    const CVamasFile& file = *source.file;
    const int rows = file.GetNumberOfBlocks();
    if (rows < 1)
        return false;
    if (height != rows) {
        if (message)
            *message = qx::Format("False Colour Image Buffer mismatch: buffer size = %d, data size = %d", height, rows);
        return false;
    }
    // Multiplied in 64 bits so that a large map cannot overflow int before the size check.
    const long long pixels = static_cast<long long>(width) * height;
    if (width < 1 || static_cast<long long>(labels.size()) < pixels)
        return false;
    int largest = -1;
    for (long long i = 0; i < pixels; ++i)
        largest = std::max(largest, labels[static_cast<std::size_t>(i)]);
    // A largest label of 3 gives 4 blocks. A class in between that no pixel carries keeps its
    // block, with a scan count of 0.
    const int classes = largest + 1;
    if (classes < 1 || classes > CVamasFile::kMaxBlocks)
        return false;
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment().SetExperimentalVariable("LUT Index", kUnitsDimensionless);
    result->GetExperiment().SetScanMode(file.GetExperiment().GetScanMode());
    if (!result->SetNumberOfBlocks(classes))
        return false;
    for (int k = 0; k < classes; ++k) {
        CVamasBlock& block = *result->GetBlock(k);
        int count = 0, points = 0, counts = 0;
        double dwell_sum = 0.0;
        double* sum = nullptr;
        // Runs down each column from the left, so the header comes from the leftmost column's
        // topmost readable pixel of the class.
        for (int c = 0; c < width; ++c)
            for (int r = 0; r < height; ++r) {
                if (labels[static_cast<std::size_t>(r) * width + c] != k)
                    continue;
                const CVamasBlock* row = file.GetBlock(r);
                int n = 0;
                const double* y = nullptr;
                if (!row || !row->GetOrdinateArray(c, n, y) || !y)
                    continue;
                if (count == 0) {
                    if (!SetUpClassBlock(block, *row, file.GetExperiment(), k, y, n, counts))
                        return false;
                    int m = 0;
                    // `sum` points into the block itself, so it can be fetched only after the
                    // set-up has allocated the ordinates; the additions below need no copying
                    // back.
                    block.GetOrdinateArray(counts, m, sum);
                    points = n;
                } else if (n == points && sum) {
                    for (int i = 0; i < n; ++i)
                        sum[i] += y[i];
                } else {
                    // A spectrum of another length than the first is left out of the sum, the scan
                    // count and the dwell time.
                    continue;
                }
                ++count;
                double dwell = 1.0;
                row->GetTotalDwellTime(dwell);
                dwell_sum += dwell;
            }
        block.SetExperimentalVariableValue(k);
        block.SetNumberOfScans(count);
        // Each pixel counts as one scan at the mean dwell time: three pixels of 0.5 s give 3 scans
        // of 0.5 s.
        if (count > 0)
            block.SetSignalCollectionTime(dwell_sum / count);
        block.AddCommentLine(qx::Format("Sum of Spectra for LUT index %d", k));
        block.AddCommentLine(description);
        const std::string sample = block.GetSampleIdentifier();
        // The identifier was copied with the row's header, so "A" with description "B" becomes
        // "A:LUT:B".
        block.SetSampleIdentifier(sample.empty() ? "LUT:" + description : sample + ":LUT:" + description);
        block.SetDefaultSourceLabel();
    }
    return DeliverResult(source, std::move(result), "_LUT_SPECTRA");
}

}  // namespace images

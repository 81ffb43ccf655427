/*
 * Adds up spectra of a tile into one new block at the end of the file, and writes tile blocks as
 * image text. Both sums build their result in a local work block, pass each candidate through the
 * same compatibility test and append only after the loop, so a block that cannot be read ends the
 * sum with the file untouched. Scans are counted along with the data, so the total matches what
 * was added. The text export builds the whole text in memory before writing it.
 */
#include "dataops/TileSums.h"

#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <exception>

namespace dataops {

namespace {

// `ok` reports the read separately, since a returned step of 0 could otherwise stand for either a
// failure or a real value.
double Step(const CVamasBlock& block, bool& ok)
{
    double start = 0.0, step = 0.0;
    int count = 0;
    ok = block.GetAbscissa(start, step, count, 0) != 0;
    return step;
}

// The region list is rebuilt after the append so that it takes in the new block.
bool AppendSum(CVamasFile& file, CVamasBlock& work, int scans)
{
    work.SetNumberOfScans(scans);
    try {
        file.AppendBlockCopy(work, 1);
    } catch (const CVamasException&) {
        return false;
    }
    file.BuildSpectralRegionList();
    return true;
}

// Adds variable `variable` of `block` into `sum` (n points of `work`) when
// compatible, counting its scans; false when the block's abscissa or the
// variable cannot be read.
bool AddVariable(const CVamasBlock& work, double* sum, int n, const CVamasBlock& block, int variable, int& scans)
{
    bool readable = false;
    Step(block, readable);
    const double* y = nullptr;
    int m = 0;
    if (!readable || !block.GetOrdinateArray(variable, m, y) || y == nullptr)
        return false;
    // True here means only that nothing failed to read: an incompatible block is passed over and
    // its scans are not counted. The test also guarantees m == n, which keeps the loop below
    // inside `y`.
    if (!CanAddBlock(work, n, block, m))
        return true;
    for (int j = 0; j < n; ++j)
        sum[j] += y[j];
    scans += block.GetNumberOfScans();
    return true;
}

}  // namespace

// The steps are compared without tolerance, so 0.1 and 0.1000001 do not match. A failed abscissa
// read on either side also gives false.
bool CanAddBlock(const CVamasBlock& sum, int sum_points, const CVamasBlock& other, int other_points)
{
    bool a = false, b = false;
    const double h1 = Step(sum, a);
    const double h2 = Step(other, b);
    return a && b && sum.GetSignalCollectionTime() == other.GetSignalCollectionTime() && h1 == h2 &&
           sum_points == other_points && other.GetNumberOfScans() > 0;
}

bool SumTileBlocks(CVamasFile& file, const std::vector<int>& tile_blocks)
{
    if (tile_blocks.empty())
        return false;
    const CVamasBlock* first = file.GetBlock(tile_blocks.front());
    if (first == nullptr)
        return false;
    CVamasBlock work;
    try {
        work.CopyFrom(*first, file.GetExperiment(), 0, 0, 0, 1);
    } catch (const CVamasException&) {
        return false;
    }
    double* sum = nullptr;
    int n = 0;
    bool ok = false;
    Step(work, ok);
    if (!ok || !work.GetOrdinateArray(work.GetActiveVariableIndex(), n, sum) || sum == nullptr)
        return false;
    int scans = work.GetNumberOfScans();
    // The copy already holds the first block's data and scans, so adding starts at the second.
    // Blocks with 2, 3 and 5 scans give 10, or 7 if the middle one is incompatible. A missing
    // block is skipped, but an unreadable one ends the sum.
    for (std::size_t i = 1; i < tile_blocks.size(); ++i) {
        const CVamasBlock* block = file.GetBlock(tile_blocks[i]);
        if (block != nullptr && !AddVariable(work, sum, n, *block, block->GetActiveVariableIndex(), scans))
            return false;
    }
    return AppendSum(file, work, scans);
}

bool SumAllTileVariables(CVamasFile& file, const std::vector<int>& tile_blocks)
{
    if (tile_blocks.empty())
        return false;
    const CVamasBlock* first = file.GetBlock(tile_blocks.front());
    if (first == nullptr)
        return false;
    double start = 0.0, step = 0.0;
    int n = 0;
    if (!first->GetAbscissa(start, step, n, 0) || n <= 0)
        return false;
    CVamasBlock work;
    try {
        work.CopyHeaderFrom(*first, file.GetExperiment(), 0, 0, 1, 1);
    } catch (const CVamasException&) {
        return false;
    }
    // The ordinates are allocated once the variable count is set, and the pointer to them is
    // fetched after that. They are zeroed because the loop adds to them.
    work.SetNumberOfCorrespondingVariables(1);
    work.AllocateOrdinates(n);
    work.SetActiveVariableIndex(0);
    double* sum = nullptr;
    int count = 0;
    if (!work.GetOrdinateArray(0, count, sum) || sum == nullptr || count != n)
        return false;
    std::fill(sum, sum + n, 0.0);
    int scans = 0;
    // The first block takes part here too, as `work` received only its header. Two compatible
    // blocks of 3 variables and 4 scans each give 24 scans.
    for (int index : tile_blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        for (int v = 0; v < block->GetNumberOfCorrespondingVariables(); ++v) {
            if (!AddVariable(work, sum, n, *block, v, scans))
                return false;
        }
    }
    return AppendSum(file, work, scans);
}

std::string ImageText(const CVamasFile& file, const std::vector<int>& tile_blocks)
{
    std::string text = qx::Format("Number of Images = %d\n", static_cast<int>(tile_blocks.size()));
    for (int index : tile_blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        int w = 0, h = 0;
        const double* y = nullptr;
        int n = 0;
        if (block == nullptr || !block->GetImageDimensions(w, h) || !block->GetOrdinateArray(0, n, y) ||
            y == nullptr)
            continue;
        text += qx::Format("Width = %d Height = %d\n", w, h);
        // The product is formed in 64 bits so that large dimensions cannot overflow. With w = 3, h
        // = 2 and 6 points, row 1, column 2 reads y[5]; on a mismatch only the size line is
        // written.
        if (static_cast<long long>(w) * h != n || w <= 0)
            continue;
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                qx::AppendE(text, y[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + col], 6);
                text += '\t';
            }
            text += '\n';
        }
    }
    return text;
}

std::string WriteImageText(const CVamasFile& file, const std::vector<int>& tile_blocks, const std::string& path)
{
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open())
        return "Failed to Open File. Data Not Saved.";
    // An exception while building or writing the text returns before Commit is reached.
    try {
        writer.Write(ImageText(file, tile_blocks));
    } catch (const std::exception&) {
        return "System : Standard library error";
    } catch (...) {
        return "System : Unknown error";
    }
    // A failed write leaves any earlier file as it was.
    if (!writer.Commit())
        return "File : Input format error";
    return {};
}

}  // namespace dataops

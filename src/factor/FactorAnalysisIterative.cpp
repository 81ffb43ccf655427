// The block list as one vector set, rotated in place by the iterative SVD
// engine's schedules until the vectors are its ordered abstract factors.
#include "factor/FactorAnalysis.h"

#include "factor/FactorBlocks.h"
#include "platform/StringUtil.h"
#include "svd/BallOptimisation.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <ctime>

namespace {

// Rotates data vectors in place through CBallOptimisation, with three entry points that differ in
// how they prepare the vectors. IterativeSVD checks the list, saves each block, gives the engine
// the live and the saved arrays as two parallel sets, and then records the timing on the blocks.
// PCAGroupRotation has CFactorBlocks scale the data first, while PCADataGroupRotation gathers
// vectors from the blocks' variables and runs without a second set. A block has to be saved before
// SavedActive is asked for its copy.
const char kISVDError[] = "Error in calculating data for iSVD.";

// The saved array of the block's active variable (null when none), the
// engine's second set.
double* SavedActive(CVamasBlock& block)
{
    int count = 0;
    double* values = nullptr;
    // The saved copy is looked up under the active variable's index, so it matches the live array
    // that ReadActive hands out for the same block.
    if (!block.GetOriginalOrdinateArray(block.GetActiveVariableIndex(), count, values))
        return nullptr;
    return values;
}

}  // namespace

// Builds the line that IterativeSVD adds to the blocks. Types 11 and 12 also show gram_seconds as
// a share of the total: 3 of 12 seconds prints 25%. A total of 0 seconds takes the short form,
// which avoids a division by zero.
std::string CFactorAnalysis::IterativeSVDCommentLine(int type, int gram_seconds, int seconds, int pivot_limit,
                                                     int count, int length)
{
    if ((type == 11 || type == 12) && seconds > 0)
        return qx::Format("%d ## Covar time : %d s ## Total time %d s ## %lg%c ## AF = %d of %d x %d", type,
                          gram_seconds, seconds, 100.0 * gram_seconds / seconds, '%', pivot_limit, count, length);
    return qx::Format("%d ## Total time %d s ## AF = %d of %d x %d", type, seconds, pivot_limit, count, length);
}

int CFactorAnalysis::IterativeSVD(CVamasFile& file, const std::vector<int>& blocks, int type, int pivot_limit,
                                  int& sweeps)
{
    sweeps = 0;
    const int count = static_cast<int>(blocks.size());
    if (count < 2)
        return CFactorBlocks::Fail(m_reporter, "More than one data vector is required to perform iSVD.");
    // The first pass only reads and compares, so unequal lengths are refused before any block is
    // saved or rotated. The value -1 means that no length has been seen yet.
    int n = -1;
    for (int index : blocks) {
        int points = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, points, values, block))
            return 0;
        if (n >= 0 && points != n)
            return CFactorBlocks::Fail(m_reporter, "Data must have same number of data channels.");
        if (points < 2)
            return 0;
        n = points;
    }
    std::vector<double*> vectors, second;
    vectors.reserve(blocks.size());
    second.reserve(blocks.size());
    for (int index : blocks) {
        int points = 0;
        double* values = nullptr;
        CVamasBlock* block = nullptr;
        if (!CFactorBlocks::ReadActive(file, index, points, values, block) || points != n || values == nullptr)
            return CFactorBlocks::Fail(m_reporter, kISVDError);
        block->SaveOriginalData();
        double* saved = SavedActive(*block);
        if (saved == nullptr)
            return CFactorBlocks::Fail(m_reporter, kISVDError);
        // Entry i of both lists must come from the same block, so the two are filled together and
        // a block without a saved array ends the run.
        vectors.push_back(values);
        second.push_back(saved);
    }
    // The clock counts whole seconds and covers the engine run only, so a short run can report 0.
    const std::time_t t0 = std::time(nullptr);
    CBallOptimisation engine;
    const int gram_seconds = engine.Run(vectors, second, count, n, pivot_limit, &sweeps, 1, type);
    const int seconds = static_cast<int>(std::time(nullptr) - t0);
    const std::string line = IterativeSVDCommentLine(type, gram_seconds, seconds, pivot_limit, count, n);
    for (int index : blocks)
        if (CVamasBlock* block = file.GetBlock(index))
            block->AddCommentLine(line);
    return 1;
}

int CFactorAnalysis::PCAGroupRotation(CVamasFile& file, const std::vector<int>& blocks, int mode, int pivot_limit,
                                      int& sweeps)
{
    sweeps = 0;
    const int count = static_cast<int>(blocks.size());
    if (count < 2 || count > kMaxImageBlocks)
        return 0;
    // The length check comes before PrepareScaled, so a list without a usable common length is
    // turned away with its data unscaled.
    const int n = CFactorBlocks::CommonLength(m_reporter, file, blocks, false);
    if (n < 2)
        return 0;
    std::vector<double*> vectors, second;
    if (!CFactorBlocks::PrepareScaled(m_reporter, file, blocks, n, mode, vectors, false))
        return 0;
    for (int index : blocks)
        second.push_back(SavedActive(*file.GetBlock(index)));
    CBallOptimisation engine;
    // Mode does two jobs: it steers the scaling above and picks the engine schedule here, 3 for
    // mode 0 and 9 for any other.
    engine.Run(vectors, second, count, n, pivot_limit, &sweeps, 1, mode == 0 ? 3 : 9);
    return 1;
}

int CFactorAnalysis::PCADataGroupRotation(CVamasFile& file, const std::vector<int>& blocks, int flag,
                                          int pivot_limit, int& sweeps)
{
    sweeps = 0;
    if (blocks.empty())
        return 0;
    std::vector<double*> vectors;
    std::vector<const double*> unprocessed;
    int n = 0;
    if (!CFactorBlocks::GatherVariables(m_reporter, file, blocks, false, false, vectors, unprocessed, n))
        return 0;
    // The engine never reads its second set; only filled entries are handed
    // over, so no rotation meets an empty one.
    CBallOptimisation engine;
    // The vector count is that of the gathered vectors, not of the blocks. A pivot limit of zero
    // or less is raised to 1.
    engine.Run(vectors, {}, static_cast<int>(vectors.size()), n, std::max(pivot_limit, 1), &sweeps, 1,
               flag == 0 ? 3 : 9);
    return 1;
}

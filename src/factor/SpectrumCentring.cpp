/*
 * Rewrites the active ordinates of the listed blocks in place, through raw pointers into each
 * block's own storage. Most operations save the original data first and then fetch the pointer
 * again, because saving may move the array. The work is done block by block, so a return of 0 can
 * leave some blocks changed and others not; the caller is expected to restore them.
 * DivideBySquareRoot differs: it saves nothing and needs copies saved earlier. RunCommand picks
 * the operation from a command text.
 */
#include "factor/SpectrumCentring.h"

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

// With a start position of 0, rfind can match only at index 0, so the rest of the text is not
// searched.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Reads the block's active ordinate; tells message (when given) and gives
// false when it cannot be read.
bool ReadActive(qx::IReporter& reporter, CVamasFile& file, int index, int& count, double*& values,
                const char* message)
{
    count = 0;
    values = nullptr;
    // An empty block counts as read even with a null pointer, so callers must cope with a count of
    // zero.
    if (file.GetBlockActiveOrdinate(index, count, values) && (values != nullptr || count <= 0))
        return true;
    if (message != nullptr)
        reporter.Warn(message);
    return false;
}

const char kCollecting[] = "Error in collecting data.";

// Reads the active ordinate, saves the block's data and reads the ordinate
// again (saving may move it); missing_block is told for a missing block.
bool SaveAndRead(qx::IReporter& reporter, CVamasFile& file, int index, int& count, double*& values,
                 const char* missing_block)
{
    if (!ReadActive(reporter, file, index, count, values, kCollecting))
        return false;
    CVamasBlock* block = file.GetBlock(index);
    if (block == nullptr) {
        reporter.Warn(missing_block);
        return false;
    }
    // The copy has to be taken before the caller changes a value, since it is what a failed
    // operation is restored from.
    block->SaveOriginalData();
    return ReadActive(reporter, file, index, count, values, kCollecting);
}

}  // namespace

// Treats each spectrum on its own, so the blocks may differ in length. For 1, 2, 6 the centre is
// the mean 3, or with by_range the mid-range 1 + (6 - 1) * 0.5 = 3.5.
int CSpectrumCentring::MeanCentre(CVamasFile& file, const std::vector<int>& blocks, int normalise, int by_range)
{
    if (blocks.empty())
        return 0;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        if (!SaveAndRead(m_reporter, file, index, count, values, "Error in calculating data for PCA."))
            return 0;
        // Without points there is no minimum to dereference and no count to divide by.
        if (count <= 0)
            continue;
        double centre = 0.0;
        if (by_range) {
            const auto [lo, hi] = std::minmax_element(values, values + count);
            centre = *lo + (*hi - *lo) * 0.5;
        } else {
            for (int i = 0; i < count; ++i)
                centre += values[i];
            centre /= count;
        }
        double scale = 1.0;
        if (normalise) {
            double ss = 0.0;
            for (int i = 0; i < count; ++i)
                ss += (values[i] - centre) * (values[i] - centre);
            // Not divided by the count, so the result has unit length: 1, 2, 6 about 3 gives a sum
            // of squares of 14 and a divisor of about 3.74.
            scale = std::sqrt(ss);
        }
        // A flat spectrum has scale 0 when normalising and keeps its values, as dividing would
        // give NaN.
        if (scale > 1e-200)
            for (int i = 0; i < count; ++i)
                values[i] = (values[i] - centre) / scale;
    }
    return 1;
}

// Subtracts the point-by-point mean spectrum: (1, 4) and (3, 8) have the mean (2, 6) and become
// (-1, -2) and (1, 2). Nothing is changed until each block has passed the length check and the
// mean is complete.
int CSpectrumCentring::CentreData(CVamasFile& file, const std::vector<int>& blocks, int normalise)
{
    if (blocks.empty())
        return 0;
    int points = -1;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        if (!ReadActive(m_reporter, file, index, count, values, kCollecting))
            return 0;
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return 0;
        block->SaveOriginalData();
        // The first block sets the length that the others must match; -1 means none has been seen
        // yet.
        if (points < 0)
            points = count;
        else if (count != points) {
            m_reporter.Warn("All data must have the same number of coordinates.");
            return 0;
        }
    }
    std::vector<double> mean(static_cast<std::size_t>(points), 0.0);
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        // Pointers from the first pass may be stale after saving, so they are read again, this
        // time without a message.
        if (!ReadActive(m_reporter, file, index, count, values, nullptr) || count != points)
            return 0;
        for (int i = 0; i < points; ++i)
            mean[i] += values[i];
    }
    for (double& m : mean)
        m /= static_cast<double>(blocks.size());
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        if (!ReadActive(m_reporter, file, index, count, values, nullptr) || count != points)
            return 0;
        for (int i = 0; i < points; ++i)
            values[i] -= mean[i];
    }
    if (normalise) {
        for (int index : blocks) {
            int count = 0;
            double* values = nullptr;
            if (!ReadActive(m_reporter, file, index, count, values, kCollecting))
                return 0;
            double ss = 0.0;
            for (int i = 0; i < count; ++i)
                ss += values[i] * values[i];
            const double length = std::sqrt(ss);
            // A spectrum equal to the mean is all zeros by now and stays so.
            if (length > 1e-200)
                for (int i = 0; i < count; ++i)
                    values[i] /= length;
        }
    }
    return 1;
}

// Divides the saved value by the root of the current one: saved 100 over current 25 gives 20. When
// both are equal the result is simply the square root. It covers each corresponding variable, not
// just the active one.
int CSpectrumCentring::DivideBySquareRoot(CVamasFile& file, const std::vector<int>& blocks)
{
    if (blocks.empty())
        return 0;
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return 0;
        for (int v = 0; v < block->GetNumberOfCorrespondingVariables(); ++v) {
            int saved_count = 0;
            double* saved = nullptr;
            // A variable without a saved copy is left as it is.
            if (!block->GetOriginalOrdinateArray(v, saved_count, saved) || saved == nullptr || saved_count <= 0)
                continue;
            int count = 0;
            double* current = nullptr;
            if (!block->GetOrdinateArray(v, count, current) || current == nullptr)
                continue;
            // Never read past a saved copy shorter than the current values.
            const int n = std::min(count, saved_count);
            // Current values below 1, and NaN, give 0, which keeps zero and negative numbers away
            // from the root and the division.
            for (int k = 0; k < n; ++k)
                current[k] = current[k] >= 1.0 ? saved[k] / std::sqrt(current[k]) : 0.0;
        }
    }
    return 1;
}

// The grand mean is the mean of the block means, so a short block weighs as much as a long one:
// (1, 3) and (5) give (2 + 5) / 2 = 3.5. It must be complete before the second loop changes a
// value.
int CSpectrumCentring::SubtractGrandMean(CVamasFile& file, const std::vector<int>& blocks)
{
    if (blocks.empty())
        return 0;
    double sum = 0.0;
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        if (!SaveAndRead(m_reporter, file, index, count, values, "Error in calculating centre of data."))
            return 0;
        if (count > 0) {
            double s = 0.0;
            for (int i = 0; i < count; ++i)
                s += values[i];
            sum += s / count;
        }
    }
    const double grand = sum / static_cast<double>(blocks.size());
    for (int index : blocks) {
        int count = 0;
        double* values = nullptr;
        if (!ReadActive(m_reporter, file, index, count, values, nullptr))
            return 0;
        for (int i = 0; i < count; ++i)
            values[i] -= grand;
    }
    return 1;
}

// Matches case-sensitive prefixes, so further text after them is ignored. "Mean Centre and
// Normalise by Range" sets both options. An unknown text returns 0, just as a failed operation
// does.
int CSpectrumCentring::RunCommand(CVamasFile& file, const std::vector<int>& blocks, const std::string& command)
{
    if (StartsWith(command, "Mean Centre")) {
        const int normalise = StartsWith(command, "Mean Centre and Normalise") ? 1 : 0;
        const int by_range = command.find("by Range") != std::string::npos ? 1 : 0;
        return MeanCentre(file, blocks, normalise, by_range);
    }
    if (StartsWith(command, "Centre Data"))
        return CentreData(file, blocks, StartsWith(command, "Centre Data and Normalise") ? 1 : 0);
    if (StartsWith(command, "divsqrt"))
        return DivideBySquareRoot(file, blocks);
    return 0;
}

// Block data by block index: ordinates, the file's abscissa buffer, means
// and the data range a tile scales a block by.
#include "vamas/VamasFile.h"

#include "geometry/DataPoint.h"
#include "svd/BallOptimisation.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

// Hands out a block's numbers by block index or pointer: ordinate arrays, computed abscissas, the
// mean, the data range, and an iterative SVD over the blocks' active ordinates. Index-based calls
// look the block up with GetBlock and pass it on, and a missing block gives 0. Abscissas are
// computed into one buffer shared by the whole file, so a pointer from GetBlockAbscissaValues or
// GetAbscissaValues dies when either is next called with a valid block, or when FreeAbscissaBuffer
// is called. Copy the values out if two abscissas are needed at once.
int CVamasFile::GetOrdinateValues(CVamasBlock* block, int variable, int& count, double*& values)
{
    if (block == nullptr)
        return 0;
    return block->GetOrdinateArray(variable, count, values);
}

int CVamasFile::GetActiveOrdinate(CVamasBlock* block, int& count, double*& values)
{
    if (block == nullptr)
        return 0;
    return block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values);
}

int CVamasFile::GetBlockOrdinateValues(int block, int variable, int& count, double*& values)
{
    return GetOrdinateValues(GetBlock(block), variable, count, values);
}

int CVamasFile::GetBlockActiveOrdinate(int block, int& count, double*& values)
{
    return GetActiveOrdinate(GetBlock(block), count, values);
}

int CVamasFile::GetBlockOrdinateMean(int block, double& mean) const
{
    // Zeroed before the checks, so a caller that ignores a return of 0 reads 0.0 and not an old
    // value.
    mean = 0.0;
    const CVamasBlock* b = GetBlock(block);
    int count = 0;
    const double* values = nullptr;
    if (b == nullptr || !b->GetOrdinateArray(b->GetActiveVariableIndex(), count, values) || values == nullptr || count <= 0)
        return 0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    mean = sum / count;
    return 1;
}

namespace {

// Fills `buffer` with the abscissa of `block`, from its abscissa variable
// (plus the calibration shift) or from its displayed start and step.
bool FillAbscissa(const CVamasBlock& block, bool from_variable, std::unique_ptr<std::vector<double>>& buffer)
{
    if (from_variable) {
        int m = 0;
        const double* values = nullptr;
        if (!block.GetAbscissaVariable(m, values) || values == nullptr || m <= 0)
            return false;
        const double shift = block.GetCalibrationShift();
        // Allocated only once the source has proved readable, so a failed fill leaves the caller's
        // buffer as it was.
        buffer = std::make_unique<std::vector<double>>(static_cast<std::size_t>(m));
        for (int k = 0; k < m; ++k)
            (*buffer)[static_cast<std::size_t>(k)] = shift + values[k];
        return true;
    }
    double start = 0.0, step = 0.0;
    int m = 0;
    if (!block.GetAbscissa(start, step, m, 0) || m <= 0)
        return false;
    buffer = std::make_unique<std::vector<double>>(static_cast<std::size_t>(m));
    // Each value comes from k and not from the previous value, so rounding errors do not add up:
    // start 10 and step 0.5 give 10, 10.5, 11.
    for (int k = 0; k < m; ++k)
        (*buffer)[static_cast<std::size_t>(k)] = start + k * step;
    return true;
}

}  // namespace

int CVamasFile::GetBlockAbscissaValues(int block, int& count, double*& values)
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    // The old buffer goes before the new one is filled, so pointers from an earlier call are
    // invalid even when this one returns 0.
    FreeAbscissaBuffer();
    const int scan = m_experiment.GetScanMode();
    // The file's scan mode picks the source here, whereas GetAbscissaValues asks the block itself.
    // Any other scan mode has no abscissa and returns 0 with count and values untouched.
    if ((scan != kScanRegular && scan != kScanIrregular) || !FillAbscissa(*b, scan == kScanIrregular, m_abscissa_buffer))
        return 0;
    count = static_cast<int>(m_abscissa_buffer->size());
    values = m_abscissa_buffer->data();
    return 1;
}

int CVamasFile::GetAbscissaValues(const CVamasBlock* block, int& count, double*& values)
{
    if (block == nullptr)
        return 0;
    FreeAbscissaBuffer();
    if (!FillAbscissa(*block, block->HasAbscissaVariable() == 1, m_abscissa_buffer))
        return 0;
    count = static_cast<int>(m_abscissa_buffer->size());
    values = m_abscissa_buffer->data();
    return 1;
}

int CVamasFile::FreeAbscissaBuffer()
{
    m_abscissa_buffer.reset();
    return 1;
}

int CVamasFile::GetBlockActiveDataRange(int reference, int block, int& subtract_background, CDataPoint& lower,
                                        CDataPoint& upper, int restrict_to_window, int include_background) const
{
    const CVamasBlock* b = GetBlock(block);
    if (b == nullptr)
        return 0;
    return GetBlockDataRange(reference, block, b->GetActiveVariableIndex(), subtract_background, lower, upper,
                             restrict_to_window, include_background);
}

// On entry lower.m_x and upper.m_x hold the window on the reference block's scale. On success they
// are overwritten with the full abscissa extent of the block, while the y values cover only the
// window if restrict_to_window is set. subtract_background works both ways: it is cleared when
// there is no usable background to subtract.
int CVamasFile::GetBlockDataRange(int reference, int block, int variable, int& subtract_background, CDataPoint& lower,
                                  CDataPoint& upper, int restrict_to_window, int include_background) const
{
    const CVamasBlock* b = GetBlock(block);
    const CVamasBlock* r = GetBlock(reference);
    if (b == nullptr || r == nullptr)
        return 0;
    double x0 = lower.m_x, x1 = upper.m_x;
    // For these two techniques the window moves by the difference in source energy. With 1200 for
    // the block and 1000 for the reference, a window of 300 to 310 becomes 500 to 510.
    if (r->GetTechnique() == 12 || r->GetTechnique() == 11) {
        double eb = 0.0, er = 0.0;
        b->GetSourceEnergy(eb);
        r->GetSourceEnergy(er);
        x0 += eb - er;
        x1 += eb - er;
    }
    // Window indices, clamped later; held wide so a far window cannot overflow.
    auto to_index = [](double v) { return std::isnan(v) ? 0.0 : std::max(-2e9, std::min(2e9, std::trunc(v))); };
    double i0 = 0.0, i1 = 0.0, xmin = 0.0, xmax = 0.0;
    const int scan = m_experiment.GetScanMode();
    if (scan == kScanRegular) {
        double s = 0.0, d = 0.0;
        int m = 0;
        if (!b->GetAbscissa(s, d, m, 0) || m <= 0)
            return 0;
        xmin = s;
        xmax = s + d * (m - 1);
        if (xmin > xmax)
            std::swap(xmin, xmax);
        // A single point or a zero step has no extent to divide by, so the window becomes the
        // whole block. Otherwise, with s = 100, d = 0.5 and m = 21, x0 = 102.3 gives 20 * 2.3 / 10
        // = 4.6, cut to index 4.
        if (xmax - xmin > 1e-200) {
            i0 = to_index((m - 1) * (x0 - s) / (xmax - xmin));
            i1 = to_index((m - 1) * (x1 - s) / (xmax - xmin));
        } else {
            i0 = 0.0;
            i1 = m - 1;
        }
    } else if (scan == kScanIrregular) {
        int m = 0;
        const double* a = nullptr;
        if (!b->GetAbscissaVariable(m, a) || a == nullptr || m < 1)
            return 0;
        const double c = b->GetCalibrationShift();
        xmin = *std::min_element(a, a + m) + c;
        xmax = *std::max_element(a, a + m) + c;
        i0 = 0.0;
        i1 = m - 1;
        // The end points alone decide the direction. The searches keep one point beyond each side
        // of the window: for 1, 2, 3, 4, 5 and a window of 2.5 to 3.5, i0 is 1 and i1 is 3, the
        // values 2 and 4. A search that finds nothing leaves its end of the block in place.
        if (a[m - 1] >= a[0]) {
            if (x0 > x1)
                std::swap(x0, x1);
            for (int k = 1; k < m; ++k) {
                if (x0 < a[k] + c) {
                    i0 = k - 1;
                    break;
                }
            }
            for (int k = m - 2; k >= 0; --k) {
                if (x1 > a[k] + c) {
                    i1 = k + 1;
                    break;
                }
            }
        } else {
            for (int k = 1; k < m; ++k) {
                if (x1 > a[k] + c) {
                    i0 = k - 1;
                    break;
                }
            }
            for (int k = m - 2; k >= 0; --k) {
                if (x0 < a[k] + c) {
                    i1 = k + 1;
                    break;
                }
            }
        }
    } else {
        int n = 0;
        const double* values = nullptr;
        if (!b->GetOrdinateArray(variable, n, values) || values == nullptr || n <= 0)
            return 0;
        // Without an abscissa the x range is the point index, 0 to n - 1. This path returns before
        // the window, the background and the dwell time are considered.
        lower = CDataPoint(0.0, *std::min_element(values, values + n));
        upper = CDataPoint(n - 1, *std::max_element(values, values + n));
        return 1;
    }

    const std::vector<double>* background = b->m_background.get();
    if (background == nullptr || b->GetNumberOfRegions() == 0)
        subtract_background = 0;
    int n = 0;
    const double* values = nullptr;
    if (!b->GetOrdinateArray(variable, n, values) || values == nullptr || n <= 0)
        return 0;
    int first = 0, last = n - 1;
    // The window was worked out from the abscissa, so it is clamped to the ordinate count here.
    // After the swap first <= last holds, so the loop below takes at least one value.
    if (restrict_to_window) {
        first = static_cast<int>(std::max(0.0, std::min<double>(i0, n - 1)));
        last = static_cast<int>(std::max(0.0, std::min<double>(i1, n - 1)));
        if (last < first)
            std::swap(first, last);
    }
    // The background is indexed with the ordinate's own index, so it must be at least as long.
    const bool has_background = background != nullptr && static_cast<int>(background->size()) >= n;
    if (subtract_background && !has_background)
        subtract_background = 0;
    double ymin = 0.0, ymax = 0.0;
    bool any = false;
    auto take = [&](double y) {
        // The first value sets both limits; starting from 0 would pull 0 into every range.
        if (!any) {
            ymin = ymax = y;
            any = true;
        } else {
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
    };
    for (int i = first; i <= last; ++i) {
        if (subtract_background) {
            take(values[i] - (*background)[static_cast<std::size_t>(i)]);
        } else {
            take(values[i]);
            // An unsubtracted background widens the range so both curves fit: data of 5 to 9 over
            // a background of 3 to 4 gives 3 to 9.
            if (has_background && include_background)
                take((*background)[static_cast<std::size_t>(i)]);
        }
    }
    e_units units = kUnitsDimensionless;
    if (!b->GetCorrespondingVariableUnits(variable, units))
        return 0;
    // Rates are scaled to counts: 200 to 500 per second with a dwell of 0.5 s becomes 100 to 250.
    // A failure here leaves lower and upper unwritten.
    if (units == kUnitsCountsPerSecond) {
        double dwell = 1.0;
        if (!b->GetTotalDwellTime(dwell))
            return 0;
        ymin *= dwell;
        ymax *= dwell;
    }
    lower = CDataPoint(xmin, ymin);
    upper = CDataPoint(xmax, ymax);
    return 1;
}

int CVamasFile::ApplyCommandOptions(const std::string& command)
{
    if (command.find("iSVD") != std::string::npos)
        CalculateIterativeSVD(10);
    return 1;
}

int CVamasFile::CalculateIterativeSVD(int count)
{
    const int n = GetNumberOfBlocks();
    if (n < 2)
        return 0;
    std::vector<double*> vectors(static_cast<std::size_t>(n), nullptr);
    int m = -1;
    for (int i = 0; i < n; ++i) {
        int points = 0;
        double* values = nullptr;
        const CVamasBlock& block = m_blocks[static_cast<std::size_t>(i)];
        const int active = block.GetActiveVariableIndex();
        // The active index is used only after GetBlockActiveOrdinate has succeeded. The stored
        // array must really hold the reported number of points, since the engine gets bare
        // pointers.
        if (!GetBlockActiveOrdinate(i, points, values) || values == nullptr ||
            block.m_ordinates[static_cast<std::size_t>(active)]->size() < static_cast<std::size_t>(points))
            return 0;
        // The vectors must share one length; m = -1 means no block has set it yet.
        if (m >= 0 && points != m)
            return 0;
        m = points;
        vectors[static_cast<std::size_t>(i)] = values;
    }
    if (m < 2)
        return 0;
    std::vector<double*> companions(static_cast<std::size_t>(n), nullptr);
    int sweeps = 0;
    CBallOptimisation engine;
    engine.Run(vectors, companions, n, m, count, &sweeps, 1, 3);
    return 1;
}

int CompareDoublesAscending(const void* a, const void* b)
{
    const double x = *static_cast<const double*>(a);
    const double y = *static_cast<const double*>(b);
    // Compared and not subtracted: 0.5 - 0.2 cut to an int would be 0 and call the two equal.
    return x > y ? 1 : (x < y ? -1 : 0);
}

int CompareDoublesDescending(const void* a, const void* b)
{
    return CompareDoublesAscending(b, a);
}

// Data line shapes: the measured values of a block of a VAMAS file (the one
// the caller names, else the current one), found by the block's identifier,
// serve as the tabulated shape.
#include "fit/LineShape.h"
#include "fit/LineShapeInternal.h"
#include "fit/LineShapeServices.h"

#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace lineshape_internal;
using qx::StartsWith;

namespace {

// The caller owns the file it gets, so it must hold the pointer for as long as it reads blocks
// from it. Null when no lookup service is installed.
std::unique_ptr<CLineShapeDataFile> CurrentFile()
{
    const CLineShapeServices& services = GetLineShapeServices();
    return services.find_current_file ? services.find_current_file() : nullptr;
}

// The first block whose identifier, upper-cased and without blanks, equals
// the text so treated; -1 when there is none.
int FindBlock(const CLineShapeDataFile& file, const std::string& text)
{
    // The wanted name is normalised once, before the loop: "C 1s" and "c1S" both become "C1S" and
    // so find the same block.
    const std::string name = SearchName(text);
    const int count = file.GetNumberOfBlocks();
    std::string identifier;
    // A block whose identifier can't be read is skipped, and the search goes on with the next.
    for (int i = 0; i < count; ++i)
        if (file.GetBlockIdentifier(i, identifier) && SearchName(identifier) == name)
            return i;
    return -1;
}

}  // namespace

bool CLineShape::NamesDataBlock(const std::string& text, const CLineShapeDataFile& file)
{
    // Without the test for empty text, a block with a blank identifier would match it, since both
    // normalise to the empty string.
    return !text.empty() && FindBlock(file, text) >= 0;
}

bool CLineShape::SetFromDataBlock(const std::string& text, const CLineShapeDataFile* data)
{
    if (data != nullptr)
        return data->GetScanMode() != 0 ? SetFromIrregularBlock(text, *data) : SetFromNamedBlock(text, *data);
    // With no file from the caller the current one is used. The local pointer keeps it alive until
    // the tabulation below has returned.
    const std::unique_ptr<CLineShapeDataFile> file = CurrentFile();
    if (!file)
        return false;
    return file->GetScanMode() != 0 ? SetFromIrregularBlock(text, *file) : SetFromNamedBlock(text, *file);
}

bool CLineShape::SetFromNamedBlock(const std::string& text, const CLineShapeDataFile& file)
{
    const int block = FindBlock(file, text);
    if (block < 0)
        return false;
    CLineShapeBlockData data;
    if (!file.GetBlockData(block, data))
        return false;
    return TabulateFromBlock(&data);
}

// Turns unevenly spaced data into an even grid of 8001 points, so that TabulateFromBlock can treat
// it like a regular block.
bool CLineShape::SetFromIrregularBlock(const std::string& text, const CLineShapeDataFile& file)
{
    const int block = FindBlock(file, text);
    if (block < 0)
        return false;
    std::vector<double> x;
    std::vector<double> y;
    if (!file.GetIrregularData(block, x, y))
        return false;
    // When the two arrays differ in length, only the pairs present in both are used.
    const int count = static_cast<int>(std::min(x.size(), y.size()));
    if (count < 1)
        return false;
    auto zero = [&y](int i) { return std::fabs(y[static_cast<std::size_t>(i)]) <= 1e-200; };
    // Trim the zeros at both ends, keeping one of each run.
    int first = 0;
    // For y = 0, 0, 0, 5 this stops at index 2, so the shape still starts from a zero.
    while (first + 1 < count && zero(first) && zero(first + 1))
        ++first;
    int last = count - 1;
    while (last - 1 >= 0 && zero(last) && zero(last - 1))
        --last;
    // Fewer than five points are refused. Data that are all zero end here too: with 10 points
    // first runs up to 9 and last down to 0, giving -8.
    if (last - first + 1 < 5)
        return false;
    const int kept = last - first + 1;
    CInterpolate table;
    if (!table.SetIrregular(x.data() + first, kept, y.data() + first, 0.0))
        return false;
    // The abscissa may descend, so the ends are ordered here and the grid runs upwards.
    const double lo = std::min(x[static_cast<std::size_t>(first)], x[static_cast<std::size_t>(last)]);
    const double hi = std::max(x[static_cast<std::size_t>(first)], x[static_cast<std::size_t>(last)]);
    CLineShapeBlockData data;
    data.identifier = text;
    data.has_abscissa = true;
    data.start = lo;
    // 8001 points have 8000 intervals: a range of 16 gives an increment of 0.002.
    data.increment = (hi - lo) / 8000.0;
    data.count = 8001;
    data.values.resize(8001);
    for (int j = 0; j <= 8000; ++j)
        data.values[static_cast<std::size_t>(j)] = table.Interpolate(lo + j * data.increment);
    return TabulateFromBlock(&data);
}

// Tabulates the values relative to a centre. The first characters of the identifier choose the
// table size, the centre, the smoothing and whether the width is measured and the area normalised.
bool CLineShape::TabulateFromBlock(const CLineShapeBlockData* block)
{
    if (block == nullptr)
        return false;
    m_data_position = 0.0;
    const std::string marker = SearchName(block->identifier);
    const char first = marker.empty() ? '\0' : marker[0];
    // '@' and '%' centre the shape on its largest absolute value, other identifiers on the
    // centroid; '^' and '%' ask for the width and area steps at the end.
    const bool centroid = first != '@' && first != '%';
    const bool measure = first == '^' || first == '%';
    int size = 0;
    bool keep_sign = false;
    int passes = 0;
    bool wide_step = false;
    if (StartsWith(marker, "%&$")) {
        size = 8001;
    } else if (StartsWith(marker, "%&<>") || StartsWith(marker, "^&<>")) {
        size = 8001;
        keep_sign = true;
    } else if (StartsWith(marker, "%&><")) {
        size = 4001;
        wide_step = true;
        keep_sign = true;
    } else if (StartsWith(marker, "%&[") && marker.find(']', 3) != std::string::npos) {
        size = 8001;
        keep_sign = true;
        double n = 0.0;
        // "%&[12]C1S" is read from its second character and gives 12 smoothing passes. A number
        // outside 1 to 149 gives no passes, but the size and the kept signs still apply.
        if (ScanText(std::string_view(marker).substr(1), "&[ %d ]", &n, 1) == 1 && n > 0 && n < 150)
            passes = static_cast<int>(n);
    } else if (first == '&' || (marker.size() > 1 && marker[1] == '&' && (first == '^' || first == '@' || first == '%'))) {
        size = 4001;
    }
    if (size > 0)
        SetTableSize(size);
    if (wide_step)
        m_step = 0.1;

    if (!block->has_abscissa || block->values.empty())
        return false;
    std::vector<double> values = block->values;
    // A positive count below the number of values cuts the array; a larger one is ignored.
    if (block->count > 0 && static_cast<std::size_t>(block->count) < values.size())
        values.resize(static_cast<std::size_t>(block->count));
    const int count = static_cast<int>(values.size());
    const double start = block->start;
    const double increment = block->increment;
    if (passes > 0) {
        if (count < 11)
            return false;
        const CSGConv window(11);
        for (int p = 0; p < passes; ++p)
            window.Convolve(values.data(), count);
    }

    // The first index of the largest absolute value; all zeros keep the middle.
    int c = count / 2;
    double best = 0.0;
    for (int i = 0; i < count; ++i)
        if (std::fabs(values[static_cast<std::size_t>(i)]) > best) {
            best = std::fabs(values[static_cast<std::size_t>(i)]);
            c = i;
        }
    // The centroid index is weighted by absolute values: 0, 1, 1, 2 gives 9/4 = 2.25, so c = 2,
    // where the maximum is at 3. A sum near zero leaves c as it was.
    if (centroid) {
        double sum = 0.0;
        double moment = 0.0;
        for (int i = 0; i < count; ++i) {
            sum += std::fabs(values[static_cast<std::size_t>(i)]);
            moment += i * std::fabs(values[static_cast<std::size_t>(i)]);
        }
        if (sum > 1e-200) {
            const double d = std::floor(moment / sum);
            if (d >= 0.0 && d < count)
                c = static_cast<int>(d);
        }
    }
    // With start 280, increment 0.1, 101 points and c = 50, the position is 285 and the table runs
    // from -5 to 5.
    m_data_position = start + c * increment;
    const double low = -c * increment;
    const double high = (count - c - 1) * increment;
    CInterpolate table;
    if (!table.SetRegular(low, high, count, values.data()))
        return false;

    m_peak_index = m_count / 2;
    // The step follows the data spacing; a descending abscissa gives the
    // same positive steps (the table is read at abscissae relative to the centre).
    const double spacing = std::fabs(increment);
    // Finely spaced data get finer tables: a spacing of 0.02 gives steps of 0.002 and 0.08. From
    // 0.025 upwards the steps already set stay.
    if (spacing < 0.025) {
        m_step = spacing / 10.0;
        m_coarse_step = 40.0 * (spacing / 10.0);
    }
    const double centre_value = table.InterpolateClamped(0.0);
    const double lo = std::min(low, high);
    const double hi = std::max(low, high);
    // Zero outside the data. Unless signs are kept, values of the sign opposite to the centre
    // value are zeroed too: with a centre of 5, -0.2 becomes 0.
    auto sample = [&](double x) {
        if (x < lo || x > hi)
            return 0.0;
        const double v = table.InterpolateClamped(x);
        if (!keep_sign && (centre_value > 0.0 ? v < 0.0 : v > 0.0))
            return 0.0;
        return v;
    };
    const int half = m_count / 2;
    for (int k = 0; k < m_count; ++k) {
        m_table[static_cast<std::size_t>(k)] = sample(m_step * (k - half));
        m_coarse_table[static_cast<std::size_t>(k)] = sample(m_coarse_step * (k - half));
    }
    // The width is measured before the area is normalised. For a centroid shape the peak index is
    // then put back to the middle, where abscissa 0 was tabulated.
    if (measure) {
        MeasureWidth();
        if (centroid)
            m_peak_index = m_count / 2;
        NormaliseArea();
    }
    m_peak_offset = 0.0;
    m_width_scale = 1.0;
    return true;
}

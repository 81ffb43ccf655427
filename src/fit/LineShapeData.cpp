// Data line shapes: the measured values of a block of the current VAMAS
// file, found by the block's identifier, serve as the tabulated shape.
#include "fit/LineShape.h"
#include "fit/LineShapeInternal.h"
#include "fit/LineShapeServices.h"

#include "app/QuorXPSApp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

using namespace lineshape_internal;

namespace {

std::unique_ptr<CLineShapeDataFile> CurrentFile()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    const CLineShapeServices& services = GetLineShapeServices();
    if (app == nullptr || !services.find_current_file)
        return nullptr;
    return services.find_current_file(*app);
}

// The first block whose identifier, upper-cased and without blanks, equals
// the text so treated; -1 when there is none.
int FindBlock(const CLineShapeDataFile& file, const std::string& text)
{
    const std::string name = SearchName(text);
    const int count = file.GetNumberOfBlocks();
    std::string identifier;
    for (int i = 0; i < count; ++i)
        if (file.GetBlockIdentifier(i, identifier) && SearchName(identifier) == name)
            return i;
    return -1;
}

// Linear interpolation in values spaced regularly from `start` to `end`,
// the end values outside.
class RegularTable {
public:
    bool Load(double start, double end, const std::vector<double>& values)
    {
        if (std::fabs(start - end) < 1e-12 || values.size() < 2)
            return false;
        m_start = start;
        m_end = end;
        m_values = values;
        return true;
    }

    double InterpolateClamped(double x) const
    {
        const int n = static_cast<int>(m_values.size());
        const double t = (x - m_start) / (m_end - m_start) * (n - 1);
        if (!(t > 0.0))
            return m_values.front();
        if (t >= n - 1)
            return m_values.back();
        const int i = static_cast<int>(std::floor(t));
        return m_values[static_cast<std::size_t>(i)] * (i + 1 - t) + m_values[static_cast<std::size_t>(i + 1)] * (t - i);
    }

private:
    double m_start = 0.0;
    double m_end = 1.0;
    std::vector<double> m_values;
};

// Linear interpolation over sorted abscissae, extrapolated one end interval
// beyond each end and 0 further out.
class IrregularTable {
public:
    bool Load(const std::vector<double>& x, const std::vector<double>& y)
    {
        const std::size_t n = std::min(x.size(), y.size());
        if (n < 2)
            return false;
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&x](std::size_t a, std::size_t b) { return x[a] < x[b]; });
        m_x.resize(n);
        m_y.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            m_x[i] = x[order[i]];
            m_y[i] = y[order[i]];
        }
        return true;
    }

    double Interpolate(double x) const
    {
        const int n = static_cast<int>(m_x.size());
        if (n < 2)
            return -1e300;
        int k = 0;
        if (x <= m_x[0]) {
            k = 0;
        } else if (x >= m_x[static_cast<std::size_t>(n - 1)]) {
            k = n - 1;
        } else {
            int lo = 0;
            int hi = n - 1;
            bool found = false;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (x > m_x[static_cast<std::size_t>(mid)]) {
                    lo = mid + 1;
                } else if (x < m_x[static_cast<std::size_t>(mid)]) {
                    hi = mid - 1;
                } else {
                    k = mid;
                    found = true;
                    break;
                }
            }
            if (!found)
                k = (lo + hi) / 2;
        }
        auto between = [&](int a, int b) {
            const double xa = m_x[static_cast<std::size_t>(a)];
            const double xb = m_x[static_cast<std::size_t>(b)];
            if (xb - xa > 1e-200)
                return (m_y[static_cast<std::size_t>(a)] * (xb - x) + m_y[static_cast<std::size_t>(b)] * (x - xa)) / (xb - xa);
            return m_y[static_cast<std::size_t>(k)];
        };
        auto xs = [&](int i) { return m_x[static_cast<std::size_t>(i)]; };
        if (k == 0) {
            if (x >= xs(0) && x <= xs(1))
                return between(0, 1);
            if (x >= xs(0) - (xs(1) - xs(0)) && x <= xs(0))
                return between(0, 1);
            return 0.0;
        }
        if (k == n - 1) {
            if (x >= xs(n - 2) && x <= xs(n - 1))
                return between(n - 2, n - 1);
            if (x >= xs(n - 1) && x <= xs(n - 1) + (xs(n - 1) - xs(n - 2)))
                return between(n - 2, n - 1);
            return 0.0;
        }
        if (x >= xs(k) && x <= xs(k + 1))
            return between(k, k + 1);
        if (x >= xs(k - 1) && x <= xs(k))
            return between(k - 1, k);
        return 0.0;
    }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
};

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

bool CLineShape::SetFromDataBlock(const std::string& text)
{
    const std::unique_ptr<CLineShapeDataFile> file = CurrentFile();
    if (!file)
        return false;
    if (file->GetScanMode() != 0)
        return SetFromIrregularBlock(text);
    return SetFromNamedBlock(text);
}

bool CLineShape::SetFromNamedBlock(const std::string& text)
{
    const std::unique_ptr<CLineShapeDataFile> file = CurrentFile();
    if (!file)
        return false;
    const int block = FindBlock(*file, text);
    if (block < 0)
        return false;
    CLineShapeBlockData data;
    if (!file->GetBlockData(block, data))
        return false;
    return TabulateFromBlock(&data);
}

bool CLineShape::SetFromIrregularBlock(const std::string& text)
{
    const std::unique_ptr<CLineShapeDataFile> file = CurrentFile();
    if (!file)
        return false;
    const int block = FindBlock(*file, text);
    if (block < 0)
        return false;
    std::vector<double> x;
    std::vector<double> y;
    if (!file->GetIrregularData(block, x, y))
        return false;
    const int count = static_cast<int>(std::min(x.size(), y.size()));
    if (count < 1)
        return false;
    auto zero = [&y](int i) { return std::fabs(y[static_cast<std::size_t>(i)]) <= 1e-200; };
    // Trim the zeros at both ends, keeping one of each run.
    int first = 0;
    while (first + 1 < count && zero(first) && zero(first + 1))
        ++first;
    int last = count - 1;
    while (last - 1 >= 0 && zero(last) && zero(last - 1))
        --last;
    if (last - first + 1 < 5)
        return false;
    const std::vector<double> rx(x.begin() + first, x.begin() + last + 1);
    const std::vector<double> ry(y.begin() + first, y.begin() + last + 1);
    IrregularTable table;
    if (!table.Load(rx, ry))
        return false;
    const double lo = std::min(rx.front(), rx.back());
    const double hi = std::max(rx.front(), rx.back());
    CLineShapeBlockData data;
    data.identifier = text;
    data.has_abscissa = true;
    data.start = lo;
    data.increment = (hi - lo) / 8000.0;
    data.count = 8001;
    data.values.resize(8001);
    for (int j = 0; j <= 8000; ++j)
        data.values[static_cast<std::size_t>(j)] = table.Interpolate(lo + j * data.increment);
    return TabulateFromBlock(&data);
}

bool CLineShape::TabulateFromBlock(const CLineShapeBlockData* block)
{
    if (block == nullptr)
        return false;
    m_data_position = 0.0;
    const std::string marker = SearchName(block->identifier);
    const char first = marker.empty() ? '\0' : marker[0];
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
    if (block->count > 0 && static_cast<std::size_t>(block->count) < values.size())
        values.resize(static_cast<std::size_t>(block->count));
    const int count = static_cast<int>(values.size());
    const double start = block->start;
    const double increment = block->increment;
    if (passes > 0) {
        if (count < 11)
            return false;
        const CLineShapeFilter window(11);
        for (int p = 0; p < passes; ++p)
            window.Convolve(values.data(), count);
    }

    int c = count / 2;
    double best = std::fabs(values[static_cast<std::size_t>(c)]);
    for (int i = 0; i < count; ++i)
        if (std::fabs(values[static_cast<std::size_t>(i)]) > best) {
            best = std::fabs(values[static_cast<std::size_t>(i)]);
            c = i;
        }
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
    m_data_position = start + c * increment;
    const double low = -c * increment;
    const double high = (count - c - 1) * increment;
    RegularTable table;
    if (!table.Load(low, high, values))
        return false;

    m_peak_index = m_count / 2;
    // The step follows the data spacing; a descending abscissa gives the
    // same positive steps (the table is read at abscissae relative to the centre).
    const double spacing = std::fabs(increment);
    if (spacing < 0.025) {
        m_step = spacing / 10.0;
        m_coarse_step = 40.0 * (spacing / 10.0);
    }
    const double centre_value = table.InterpolateClamped(0.0);
    const double lo = std::min(low, high);
    const double hi = std::max(low, high);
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

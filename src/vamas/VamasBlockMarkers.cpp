// Block look-ups for hit tests and read-outs, the element markers, and the
// factor-analysis record.
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers questions about a block's active ordinate array: a histogram of its values, the samples
// around an abscissa and the value at one channel. These look-ups check their indices against the
// array's size and the block's counts, and give 0 when there is nothing to read. Element markers
// are kept as a list that refuses duplicates. The factor-analysis settings are plain storage,
// returned as they were set, with a flag that tells whether a resampled abscissa has been given.
bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The values of an ordinate array that the block's point count covers.
std::size_t CoveredCount(const OrdinateArray& values, int points)
{
    // A negative point count is raised to 0 before the cast, which would otherwise turn it into a
    // huge unsigned number.
    return std::min(values.size(), static_cast<std::size_t>(std::max(points, 0)));
}

}  // namespace

int CVamasBlock::GetDataHistogram(int bins, std::vector<int>& counts, double& minimum, double& maximum) const
{
    counts.clear();
    const OrdinateArray* array = ActiveArray();
    if (bins <= 4 || array == nullptr)
        return 0;
    const std::size_t n = CoveredCount(*array, m_points_per_ordinate);
    if (n < 2)
        return 0;
    const double* y = array->data();
    double low = 1e200;
    double high = y[0];
    for (std::size_t i = 0; i < n; ++i) {
        low = std::min(low, y[i]);
        high = std::max(high, y[i]);
    }
    // Flat data is refused here, as the scale below divides by this range. The negated test also
    // refuses a NaN range. By now counts is empty, but minimum and maximum are still the caller's.
    if (!(high - low >= 1e-200))
        return 0;
    minimum = low;
    maximum = high;
    counts.assign(static_cast<std::size_t>(bins), 0);
    // With 5 bins over 0 to 100 the scale is 0.04: 50 falls in bin 2, 99 in bin 3 and the maximum
    // itself in bin 4.
    const double scale = (bins - 1) / (high - low);
    for (std::size_t i = 0; i < n; ++i) {
        double bin = std::floor((y[i] - low) * scale);
        // Written as a negation so that a NaN goes to bin 0 instead of reaching the cast to an
        // index.
        if (!(bin >= 0.0))
            bin = 0.0;
        if (bin > bins - 1)
            bin = bins - 1;
        ++counts[static_cast<std::size_t>(bin)];
    }
    return 1;
}

int CVamasBlock::GetDataBracket(double x, double& left_x, double& step, double& left_value,
                                double& right_value) const
{
    step = 1.0;
    left_value = 0.0;
    right_value = 1.0;
    double start = 0.0;
    int n = 0;
    GetAbscissa(start, step, n, 0);
    const OrdinateArray* array = ActiveArray();
    // The array must hold exactly as many values as the abscissa has points, and the step must be
    // positive, so a descending axis is refused.
    if (array == nullptr || array->empty() || static_cast<int>(array->size()) != n || !(step >= 1e-300) || n < 1)
        return 0;
    const double i = std::floor((x - start) / step);
    // The last channel is refused because the bracket also needs the value after it.
    if (!(i >= 0.0) || i >= n - 1)
        return 0;
    const std::size_t k = static_cast<std::size_t>(i);
    // With start 100 and step 0.5, an x of 101.2 gives channel 2, a left edge of 101 and the
    // values of channels 2 and 3.
    left_x = start + i * step;
    left_value = (*array)[k];
    right_value = (*array)[k + 1];
    return 1;
}

int CVamasBlock::GetDataBracketIrregular(double x, double& left_x, double& right_x, double& left_value,
                                         double& right_value, double& middle_value) const
{
    left_value = 0.0;
    right_value = 1.0;
    const OrdinateArray* array = ActiveArray();
    int count = 0;
    const double* w = nullptr;
    if (array == nullptr || array->empty() || !GetAbscissaVariable(count, w) || w == nullptr)
        return 0;
    const int i = AbscissaToIndex(x);
    const int data_count = static_cast<int>(std::min(array->size(), static_cast<std::size_t>(count)));
    // A neighbour is needed on both sides, so the first and last channels are refused.
    if (!(i > 0 && i < count - 1 && i < data_count - 1))
        return 0;
    // The bracket runs from the channel before to the channel after, two intervals wide, with the
    // calibration shift added to the stored abscissae.
    left_x = w[i - 1] + m_calibration_shift;
    right_x = w[i + 1] + m_calibration_shift;
    left_value = (*array)[static_cast<std::size_t>(i - 1)];
    right_value = (*array)[static_cast<std::size_t>(i + 1)];
    middle_value = (*array)[static_cast<std::size_t>(i)];
    return 1;
}

double CVamasBlock::GetDataAtNearestChannel(double x) const
{
    const OrdinateArray* array = ActiveArray();
    if (array == nullptr)
        return 0.0;
    const int i = AbscissaToIndex(x);
    const int n = static_cast<int>(CoveredCount(*array, m_points_per_ordinate));
    // Outside the covered channels the answer is 0.0, which cannot be told from a measured zero.
    return (i >= 0 && i < n) ? (*array)[static_cast<std::size_t>(i)] : 0.0;
}

int CVamasBlock::AddElementMarker(const std::string& symbol)
{
    // The comparison is exact, including case. As a symbol is added only once, erasing the first
    // match in RemoveElementMarker is enough.
    if (Contains(m_element_markers, symbol))
        return 0;
    m_element_markers.push_back(symbol);
    return 1;
}

int CVamasBlock::HasElementMarker(const std::string& symbol) const
{
    return Contains(m_element_markers, symbol) ? 1 : 0;
}

int CVamasBlock::RemoveElementMarker(const std::string& symbol)
{
    const auto it = std::find(m_element_markers.begin(), m_element_markers.end(), symbol);
    if (it == m_element_markers.end())
        return 0;
    m_element_markers.erase(it);
    return 1;
}

int CVamasBlock::GetElementMarkerLineCount() const
{
    // Two more than the number of markers, but 0 when there are none: three markers give 5.
    return m_element_markers.empty() ? 0 : static_cast<int>(m_element_markers.size()) + 2;
}

int CVamasBlock::SetFactorLoadings(double eigenvalue, const std::vector<int>& block_indices,
                                   const std::vector<double>& coefficients)
{
    m_factor_eigenvalue = eigenvalue;
    m_factor_block_indices = block_indices;
    m_factor_coefficients = coefficients;
    return 1;
}

int CVamasBlock::GetFactorLoadings(double& eigenvalue, std::vector<int>& block_indices,
                                   std::vector<double>& coefficients) const
{
    eigenvalue = m_factor_eigenvalue;
    block_indices = m_factor_block_indices;
    coefficients = m_factor_coefficients;
    return 1;
}

int CVamasBlock::SetPCADataSettings(int background_flag, int normalisation_mode, double norm)
{
    m_factor_background_flag = background_flag;
    m_factor_normalisation_mode = normalisation_mode;
    m_factor_norm = norm;
    return 1;
}

int CVamasBlock::GetPCADataSettings(int& background_flag, int& normalisation_mode, double& norm) const
{
    background_flag = m_factor_background_flag;
    normalisation_mode = m_factor_normalisation_mode;
    norm = m_factor_norm;
    // The result is the resampled flag, not a success code; the three outputs are filled either
    // way.
    return m_resampled;
}

int CVamasBlock::SetPCAAbscissa(double start, double step)
{
    m_resampled_start = start;
    m_resampled_step = step;
    // Marks the start and step as given, which GetPCADataSettings then reports as its result.
    m_resampled = 1;
    return 1;
}

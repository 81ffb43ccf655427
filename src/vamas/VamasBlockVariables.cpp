// Corresponding variables and ordinate arrays of a block.
#include "vamas/VamasBlock.h"

#include "vamas/VamasException.h"

#include <algorithm>
#include <cmath>

namespace {

// The count is cast to an unsigned size, so callers must rule out negative values first, as those
// below do.
std::unique_ptr<OrdinateArray> NewArray(int points)
{
    return std::make_unique<OrdinateArray>(static_cast<std::size_t>(points), 0.0);
}

// An array of `points` values left unset.
std::unique_ptr<OrdinateArray> NewUnsetArray(int points)
{
    auto array = std::make_unique<OrdinateArray>();
    array->resize(static_cast<std::size_t>(points));
    return array;
}

}  // namespace

// Drops all data: the array slots stay null until one of the allocating methods below fills them.
// A count of zero or less is ignored and leaves the block as it was.
void CVamasBlock::SetNumberOfCorrespondingVariables(int count)
{
    if (count <= 0)
        return;
    const std::size_t n = static_cast<std::size_t>(count);
    m_ordinates.clear();
    m_original_ordinates.clear();
    m_number_of_variables = count;
    // Keeps the active index inside the new range: index 5 with a count of 3 becomes 2.
    if (m_active_variable >= count)
        m_active_variable = count - 1;
    m_variable_labels.assign(n, "Intensity");
    m_variable_units.assign(n, kUnitsDimensionless);
    m_ordinates.resize(n);
    m_original_ordinates.resize(n);
    m_minimum_ordinates.assign(n, 0.0);
    m_maximum_ordinates.assign(n, 1.0);
}

void CVamasBlock::SetCorrespondingVariable(int index, const std::string& label, e_units units)
{
    // Lists of unequal length are refused as well, so a label is not stored without its units. The
    // caller gets no sign that nothing was set.
    if (index < 0 || index >= static_cast<int>(m_variable_labels.size()) ||
        m_variable_labels.size() != m_variable_units.size())
        return;
    m_variable_labels[static_cast<std::size_t>(index)] = label;
    m_variable_units[static_cast<std::size_t>(index)] = units;
}

void CVamasBlock::GetCorrespondingVariable(int index, std::string& label, e_units& units) const
{
    // A placeholder is returned instead of an error, so WriteVariableAndSignalItems can still
    // write two lines for a variable that has no entry.
    if (index < 0 || index >= static_cast<int>(m_variable_labels.size()) ||
        m_variable_labels.size() != m_variable_units.size()) {
        label = "Not Specified";
        units = kUnitsDimensionless;
        return;
    }
    label = m_variable_labels[static_cast<std::size_t>(index)];
    units = m_variable_units[static_cast<std::size_t>(index)];
}

int CVamasBlock::GetCorrespondingVariableUnits(int index, e_units& units) const
{
    // On 0 the caller's units are left untouched.
    if (index < 0 || index >= static_cast<int>(m_variable_units.size()))
        return 0;
    units = m_variable_units[static_cast<std::size_t>(index)];
    return 1;
}

int CVamasBlock::IsProfileAxisVariable(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_variable_labels.size()))
        return 0;
    const std::string& label = m_variable_labels[static_cast<std::size_t>(index)];
    // The match is exact, including case, so "depth" is not a profile axis.
    return (label == "Cycles" || label == "Depth" || label == "Etch Time") ? 1 : 0;
}

int CVamasBlock::FindVariableByLabel(const char* label) const
{
    // The count and the label list can differ in length, so the search stops at the shorter. The
    // first exact match wins.
    const int n = std::min(m_number_of_variables, static_cast<int>(m_variable_labels.size()));
    for (int i = 0; i < n; ++i) {
        if (m_variable_labels[static_cast<std::size_t>(i)] == label)
            return i;
    }
    return -1;
}

int CVamasBlock::FindMonteCarloEnvelopeVariable() const
{
    return FindVariableByLabel("Monte Carlo Envelope");
}

int CVamasBlock::FindMonteCarloNoiseVariable() const
{
    return FindVariableByLabel("Monte Carlo Noise Estimate");
}

// Adding the same label twice is harmless, as the second call returns the index of the first. The
// result is -1 when the block has no points or no variables yet.
int CVamasBlock::AddMonteCarloVariable(const char* label)
{
    const int existing = FindVariableByLabel(label);
    if (existing >= 0)
        return existing;
    if (m_points_per_ordinate <= 0 || m_number_of_variables <= 0)
        return -1;
    // Keep every list at the variable count before appending.
    const std::size_t n = static_cast<std::size_t>(m_number_of_variables);
    // resize both pads and cuts, so after these lines the new entry lands at the same index in all
    // six lists.
    m_variable_labels.resize(n, "Intensity");
    m_variable_units.resize(n, kUnitsDimensionless);
    m_ordinates.resize(n);
    m_original_ordinates.resize(n);
    m_minimum_ordinates.resize(n, 0.0);
    m_maximum_ordinates.resize(n, 1.0);

    m_variable_labels.emplace_back(label);
    m_variable_units.push_back(kUnitsDimensionless);
    m_ordinates.push_back(NewArray(m_points_per_ordinate));
    // The new variable has no saved original; its slot stays null until SaveOriginalData fills it.
    m_original_ordinates.emplace_back();
    m_minimum_ordinates.push_back(0.0);
    m_maximum_ordinates.push_back(1.0);
    // The old count is the index of the new entry. With 2 variables of 100 points the index is 2,
    // the count becomes 3 and the total 300.
    const int index = m_number_of_variables;
    ++m_number_of_variables;
    m_number_of_ordinate_values = m_points_per_ordinate * m_number_of_variables;
    return index;
}

int CVamasBlock::AddMonteCarloEnvelopeVariable()
{
    return AddMonteCarloVariable("Monte Carlo Envelope");
}

int CVamasBlock::AddMonteCarloNoiseVariable()
{
    return AddMonteCarloVariable("Monte Carlo Noise Estimate");
}

// Replaces every array, so earlier values are lost, while labels, units and limits stay as they
// are. The number of variables must be set beforehand, because it decides how many arrays are
// made.
void CVamasBlock::AllocateOrdinates(int points, bool zero)
{
    if (points <= 0)
        return;
    const std::size_t v = static_cast<std::size_t>(std::max(m_number_of_variables, 0));
    m_number_of_ordinate_values = points * m_number_of_variables;
    m_points_per_ordinate = points;
    m_ordinates.resize(v);
    // Saved copies of another length would no longer match the data.
    m_original_ordinates.clear();
    m_original_ordinates.resize(v);
    for (auto& array : m_ordinates)
        array = zero ? NewArray(points) : NewUnsetArray(points);
}

void CVamasBlock::AllocateOrdinates(int points)
{
    AllocateOrdinates(points, true);
}

// For callers that write every value themselves, which saves the zero fill. Nothing may be read
// from the arrays before that.
void CVamasBlock::AllocateOrdinatesToFill(int points)
{
    AllocateOrdinates(points, false);
}

// The strict counterpart of AllocateOrdinates: it also resets the limits, and it throws on a bad
// count where the other returns silently.
int CVamasBlock::InitialiseOrdinates(int points)
{
    const int v = m_number_of_variables;
    // The total and the limits are set ahead of the checks, so they have changed even when an
    // exception follows; the arrays and the point count have not.
    m_number_of_ordinate_values = points * v;
    if (v > 0) {
        m_minimum_ordinates.assign(static_cast<std::size_t>(v), 0.0);
        m_maximum_ordinates.assign(static_cast<std::size_t>(v), 1.0);
    } else {
        m_minimum_ordinates.clear();
        m_maximum_ordinates.clear();
    }
    if (v <= 0)
        throw CVamasException(vamas_msg::kIllegalNumberOfVariables, 1);
    if (points <= 0)
        throw CVamasException(vamas_msg::kIllegalNumberOfPoints, 1);
    // The old arrays are released before the new ones are made, so the two sets are not held in
    // memory together.
    m_original_ordinates.clear();
    m_ordinates.clear();
    m_original_ordinates.resize(static_cast<std::size_t>(v));
    m_ordinates.resize(static_cast<std::size_t>(v));
    for (auto& array : m_ordinates)
        array = NewArray(points);
    m_points_per_ordinate = points;
    return 1;
}

// A result of 1 means only that the index is valid. The slot may still be null, so callers must
// test values too. The count is the block's point count, not the length of the array.
int CVamasBlock::GetOrdinateArray(int index, int& count, double*& values)
{
    if (index < 0 || index >= static_cast<int>(m_ordinates.size()))
        return 0;
    OrdinateArray* array = m_ordinates[static_cast<std::size_t>(index)].get();
    count = m_points_per_ordinate;
    values = array != nullptr ? array->data() : nullptr;
    return 1;
}

int CVamasBlock::GetOrdinateArray(int index, int& count, const double*& values) const
{
    if (index < 0 || index >= static_cast<int>(m_ordinates.size()))
        return 0;
    const OrdinateArray* array = m_ordinates[static_cast<std::size_t>(index)].get();
    count = m_points_per_ordinate;
    values = array != nullptr ? array->data() : nullptr;
    return 1;
}

int CVamasBlock::GetOriginalOrdinateArray(int index, int& count, double*& values)
{
    if (index < 0 || index >= static_cast<int>(m_original_ordinates.size()))
        return 0;
    OrdinateArray* array = m_original_ordinates[static_cast<std::size_t>(index)].get();
    // A saved copy can be shorter than the current data, so the count is cut to its length: 80
    // saved values in a block of 100 points give 80.
    count = array != nullptr ? std::min(m_points_per_ordinate, static_cast<int>(array->size())) : m_points_per_ordinate;
    values = array != nullptr ? array->data() : nullptr;
    return 1;
}

int CVamasBlock::GetOriginalOrdinateArray(int index, int& count, const double*& values) const
{
    if (index < 0 || index >= static_cast<int>(m_original_ordinates.size()))
        return 0;
    const OrdinateArray* array = m_original_ordinates[static_cast<std::size_t>(index)].get();
    count = array != nullptr ? std::min(m_points_per_ordinate, static_cast<int>(array->size())) : m_points_per_ordinate;
    values = array != nullptr ? array->data() : nullptr;
    return 1;
}

// Fills only slots without a copy, so the first snapshot survives later calls. Call it before
// changing the data; UpdateOriginalData is the one that overwrites.
int CVamasBlock::SaveOriginalData()
{
    // Grows the list only; a longer one is left alone.
    if (m_original_ordinates.size() < m_ordinates.size())
        m_original_ordinates.resize(m_ordinates.size());
    for (std::size_t i = 0; i < m_ordinates.size(); ++i) {
        const auto& current = m_ordinates[i];
        if (!m_original_ordinates[i] && current && !current->empty())
            m_original_ordinates[i] = std::make_unique<OrdinateArray>(*current);
    }
    return 1;
}

// The copies are kept, so a restore can be repeated. The resampling mark and the factor lists are
// cleared even when no copy exists.
int CVamasBlock::RestoreOriginalData()
{
    m_resampled = 0;
    m_factor_block_indices.clear();
    m_factor_coefficients.clear();
    const std::size_t n = std::min(m_ordinates.size(), m_original_ordinates.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& saved = m_original_ordinates[i];
        auto& current = m_ordinates[i];
        if (!saved || !current || current->empty())
            continue;
        // Never beyond either array.
        const std::size_t count = std::min(saved->size(), current->size());
        // Values are copied into the existing array, so pointers handed out by GetOrdinateArray
        // stay valid. If only 80 of 100 values were saved, the last 20 keep their current
        // contents.
        std::copy_n(saved->begin(), count, current->begin());
    }
    return 1;
}

// Makes the current data the new original, but only where a copy exists already. An empty slot
// stays empty, and a later SaveOriginalData can still fill it.
int CVamasBlock::UpdateOriginalData()
{
    const std::size_t n = std::min(m_ordinates.size(), m_original_ordinates.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto& saved = m_original_ordinates[i];
        const auto& current = m_ordinates[i];
        if (saved && current && !current->empty())
            *saved = *current;
    }
    return 1;
}

const OrdinateArray* CVamasBlock::ActiveArray() const
{
    if (m_active_variable < 0 || m_active_variable >= static_cast<int>(m_ordinates.size()))
        return nullptr;
    const OrdinateArray* array = m_ordinates[static_cast<std::size_t>(m_active_variable)].get();
    if (array == nullptr)
        return nullptr;
    return array;
}

double CVamasBlock::GetMaximumOrdinate() const
{
    int count = 0;
    const double* values = nullptr;
    if (!GetOrdinateArray(m_active_variable, count, values) || values == nullptr || count <= 0)
        return 0.0;
    // The array may be shorter than the block's point count. ActiveArray cannot be null here,
    // because the call above found an array at the same index.
    const std::size_t n = std::min(static_cast<std::size_t>(count), ActiveArray()->size());
    if (n == 0)
        return 0.0;
    return *std::max_element(values, values + n);
}

double CVamasBlock::GetIntegratedCounts(int mode) const
{
    int count = 0;
    const double* values = nullptr;
    if (!GetOrdinateArray(m_active_variable, count, values) || values == nullptr)
        return 0.0;
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), ActiveArray()->size());
    // Mended: the running total is truncated toward zero at
    // every step as before, but held in a double (exact to 2^53) instead of
    // a 32-bit integer that overflowed; values that are not finite are
    // passed over.
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Truncation at each step differs from truncating the sum: 1.7 and 1.7 give 1 and then 2,
        // though the plain sum is 3.4.
        if (std::isfinite(values[i]))
            total = std::trunc(total + values[i]);
    }
    if (mode == 1)
        return total;
    double start = 0.0, step = 0.0, dwell = 1.0;
    int points = 0;
    GetAbscissa(start, step, points, 0);
    // Set again because the failed call may have written to dwell.
    if (!GetTotalDwellTime(dwell))
        dwell = 1.0;
    // A total of 1000 with step 0.5 and dwell 2 gives 250. A dwell of zero yields infinity or NaN,
    // which the next line turns into 0.
    const double result = std::trunc(total * step / dwell);
    return std::isfinite(result) ? result : 0.0;
}

// Gives -1 when there are no labels; ActiveArray and GetOrdinateArray refuse that index.
void CVamasBlock::SelectLastVariable()
{
    m_active_variable = static_cast<int>(m_variable_labels.size()) - 1;
}

// Stops at either end instead of wrapping round: with 3 variables, a step of 1 from index 2 stays
// at 2.
void CVamasBlock::StepActiveVariable(int delta)
{
    const long long n = static_cast<long long>(m_variable_labels.size());
    // Added in 64 bits, so a large delta cannot overflow.
    long long index = static_cast<long long>(m_active_variable) + delta;
    // The upper limit must come first: with no variables it gives -1, which the lower limit then
    // lifts to 0.
    if (index >= n)
        index = n - 1;
    if (index < 0)
        index = 0;
    m_active_variable = static_cast<int>(index);
}

double CVamasBlock::GetMinimumOrdinateValue(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_minimum_ordinates.size()))
        return 0.0;
    return m_minimum_ordinates[static_cast<std::size_t>(index)];
}

double CVamasBlock::GetMaximumOrdinateValue(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_maximum_ordinates.size()))
        return 0.0;
    return m_maximum_ordinates[static_cast<std::size_t>(index)];
}

namespace {

constexpr std::size_t kMatrixIndexVariable = 6;

}  // namespace

// Applies `change` to the saved original and the current values of the
// "Matrix Index" variable of a dynamic SIMS profile; other blocks are left.
template <typename Change>
static void ChangeMatrixIndices(std::vector<std::string>& labels, int technique,
                                std::vector<std::unique_ptr<OrdinateArray>>& original,
                                std::vector<std::unique_ptr<OrdinateArray>>& current, Change change)
{
    // The label is checked as well as the position, since another profile may hold something else
    // in its seventh variable.
    if (technique != kTechniqueSIMS || labels.size() <= kMatrixIndexVariable ||
        labels[kMatrixIndexVariable] != "Matrix Index")
        return;
    // Both sets are changed together; otherwise RestoreOriginalData would bring the old indices
    // back. Null slots are passed over.
    for (auto* arrays : {&original, &current}) {
        if (arrays->size() > kMatrixIndexVariable && (*arrays)[kMatrixIndexVariable])
            for (double& v : *(*arrays)[kMatrixIndexVariable])
                v = change(v);
    }
}

int CVamasBlock::ShiftMatrixIndices(int removed_index)
{
    // Closes the gap left by a removed entry: with index 2 removed, the values 0, 1, 2, 3 become
    // 0, 1, 1, 2.
    ChangeMatrixIndices(m_variable_labels, m_technique, m_original_ordinates, m_ordinates,
                        [removed_index](double v) { return v >= removed_index ? v - 1.0 : v; });
    return 1;
}

int CVamasBlock::RemapMatrixIndices(const std::vector<int>& map)
{
    // The map holds the new index at the place of the old one, and a negative entry means no
    // change. With the map 2, -1, 0 the value 0 becomes 2, 1 stays, 2 becomes 0 and 5 stays.
    ChangeMatrixIndices(m_variable_labels, m_technique, m_original_ordinates, m_ordinates, [&map](double v) {
        // Only indices inside the map are looked up; NaN and huge values stay.
        if (!(v > -1.0 && v < static_cast<double>(map.size())))
            return v;
        // The cast drops the fraction, so 2.7 looks up entry 2 and -0.5 looks up entry 0, which is
        // why the test above starts at -1.
        const int mapped = map[static_cast<std::size_t>(v)];
        return mapped >= 0 ? static_cast<double>(mapped) : v;
    });
    return 1;
}

/*
 * Evaluates a tabulated peak profile and keeps a class-wide list of shapes already parsed. An
 * abscissa is multiplied by the width scale, turned into a fractional index and read from the fine
 * table; where that table does not reach, the coarse one takes over and is continued in a straight
 * line past its ends. Evaluation takes no lock and gives 0 until the tables are filled. Parsing
 * runs on a working copy that replaces the object only on success, and the list is reached only
 * under its mutex.
 */
#include "fit/LineShape.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

CLineShape::CLineShape()
    : m_table(601, 0.0), m_table_derivative(601, 0.0), m_coarse_table(601, 0.0), m_coarse_derivative(601, 0.0)
{
}

namespace {

// Linear interpolation in a table at fractional position p, 0 <= p < n
// (not negative, so truncation is the floor).
inline double Interpolate(const std::vector<double>& t, double p, int n)
{
    const int i = static_cast<int>(p);
    if (i >= n - 1)
        return t[static_cast<std::size_t>(n - 1)];
    const double f = i + 1 - p;
    return t[static_cast<std::size_t>(i)] * f + t[static_cast<std::size_t>(i + 1)] * (1.0 - f);
}

}  // namespace

double CLineShape::Lookup(const std::vector<double>& fine, const std::vector<double>& coarse, double v, double p,
                          bool derivative) const
{
    // Values end at the last point of a table, derivatives one step past it.
    const int n = m_count;
    // With 601 points and a fine step of 0.025, v = 1 gives p = 340 and is answered here; v = 10
    // gives p = 700, past the end, so the coarse table at step 1 answers from q = 310. A NaN
    // position fails this test too.
    if (p >= 0.0 && (derivative ? p < n : p <= n - 1))
        return Interpolate(fine, p, n);
    const double c = n / 2;
    const double d = m_peak_offset;
    const double q = (v - d) / m_coarse_step + (d / m_coarse_step + c);
    // Must come before the look-ups below, because converting NaN to an index is undefined.
    if (std::isnan(q))
        return 0.0;
    // The line through the first two points is carried on to the left: q = -2 gives 3 coarse[0] -
    // 2 coarse[1].
    if (q < 0.0)
        return coarse[0] * (1.0 - q) + coarse[1] * q;
    if (derivative ? q >= n : q >= n - 1) {
        const double f = (n - 1) - q;
        return coarse[static_cast<std::size_t>(n - 2)] * f + coarse[static_cast<std::size_t>(n - 1)] * (1.0 - f);
    }
    return Interpolate(coarse, q, n);
}

double CLineShape::FinePosition(double v) const
{
    const double c = m_count / 2;
    const double d = m_peak_offset;
    return (v - d) / m_step + (d / m_step + c);
}

bool CLineShape::HasTables(const std::vector<double>& fine, const std::vector<double>& coarse) const
{
    return m_count >= 2 && static_cast<int>(fine.size()) >= m_count && static_cast<int>(coarse.size()) >= m_count;
}

double CLineShape::Evaluate(double u) const
{
    if (!HasTables(m_table, m_coarse_table))
        return 0.0;
    const double s = m_width_scale;
    const double v = u * s;
    // The factor s makes up for the rescaled abscissa, so the area under the curve does not depend
    // on the width scale. With s = 2, u = 0.5 reads the table at v = 1 and doubles what it finds.
    return Lookup(m_table, m_coarse_table, v, FinePosition(v), false) * s;
}

double CLineShape::EvaluateDerivative(double u) const
{
    if (!HasTables(m_table_derivative, m_coarse_derivative))
        return 0.0;
    const double s = m_width_scale;
    const double v = u * s;
    // One s restores the height as in Evaluate; the other is the chain rule for v = u s.
    return Lookup(m_table_derivative, m_coarse_derivative, v, FinePosition(v), true) * s * s;
}

void CLineShape::EvaluateWithDerivative(double u, double& value, double& derivative) const
{
    // Each call checks its own pair of tables, so a shape with value tables alone still gives a
    // value beside a derivative of 0.
    if (!HasTables(m_table, m_coarse_table) || !HasTables(m_table_derivative, m_coarse_derivative)) {
        value = Evaluate(u);
        derivative = EvaluateDerivative(u);
        return;
    }
    const double s = m_width_scale;
    const double v = u * s;
    const double p = FinePosition(v);
    value = Lookup(m_table, m_coarse_table, v, p, false) * s;
    derivative = Lookup(m_table_derivative, m_coarse_derivative, v, p, true) * s * s;
}

double CLineShape::EvaluateScaled(double x, double centre, double width, double area) const
{
    // Written as a negation so that a NaN width gives 0 as well.
    if (!(width > 0.0))
        return 0.0;
    return (area / width) * Evaluate((x - centre) / width);
}

double CLineShape::EvaluateDerivativeScaled(double x, double centre, double width, double area) const
{
    if (!(width > 0.0))
        return 0.0;
    return (area / width) * EvaluateDerivative((x - centre) / width) / width;
}

double CLineShape::GetCentreHeight(double position, double fwhm, double area) const
{
    return EvaluateScaled(position, position, fwhm, area);
}

double CLineShape::GetHeightForArea(double fwhm, double area) const
{
    if (m_max_index < 0 || m_max_index >= m_count || m_max_index >= static_cast<int>(m_table.size()) || fwhm < 1e-200)
        return 0.0;
    return m_width_scale * area * m_table[static_cast<std::size_t>(m_max_index)] / fwhm;
}

void CLineShape::ZeroTables()
{
    const auto n = static_cast<std::size_t>(std::max(m_count, 0));
    m_table.assign(n, 0.0);
    m_table_derivative.assign(n, 0.0);
    m_coarse_table.assign(n, 0.0);
    m_coarse_derivative.assign(n, 0.0);
}

void CLineShape::SetTableSize(int count)
{
    // An unchanged size returns before anything is cleared: old table contents and peak fields
    // survive the call.
    if (count == m_count || count < 0)
        return;
    m_count = count;
    ZeroTables();
    m_peak_offset = 0.0;
    m_peak_index = count / 2;
    m_width_scale = 1.0;
    m_asymmetry = 0.0;
    m_data_position = 0.0;
    m_max_index = 0;
}

// ---- The class-wide list ------------------------------------------------

namespace {

struct ShapeList {
    std::mutex mutex;
    std::vector<CLineShape> LineShapeList;
    long long points = 0;
};

ShapeList& List()
{
    static ShapeList list;
    return list;
}

}  // namespace

bool CLineShape::ClearList()
{
    ShapeList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.LineShapeList.clear();
    list.points = 0;
    return true;
}

int CLineShape::GetListSize()
{
    ShapeList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    return static_cast<int>(list.LineShapeList.size());
}

std::string CLineShape::GetListText(int index)
{
    ShapeList& list = List();
    std::lock_guard<std::mutex> lock(list.mutex);
    if (index < 0 || index >= static_cast<int>(list.LineShapeList.size()))
        return "Empty";
    return list.LineShapeList[static_cast<std::size_t>(index)].m_text;
}

bool CLineShape::SetFromListOrText(const std::string& text, const CLineShapeDataFile* data)
{
    ShapeList& list = List();
    {
        std::lock_guard<std::mutex> lock(list.mutex);
        for (const CLineShape& entry : list.LineShapeList)
            if (entry.m_text == text) {
                *this = entry;
                return true;
            }
    }
    // Parsed without the lock: a step or tail shape may parse a listed inner shape.
    if (!SetFromText(text, false, false, data))
        return false;
    // The lock was released during the parse, so another thread may have added the shape
    // meanwhile; also, the first search used the text as given, while entries carry the text the
    // parse left in m_text. Searching again by m_text keeps duplicates out.
    std::lock_guard<std::mutex> lock(list.mutex);
    for (const CLineShape& entry : list.LineShapeList)
        if (entry.m_text == m_text)
            return true;
    // A full list is no failure: the shape is parsed and usable, just not shared.
    if (static_cast<int>(list.LineShapeList.size()) >= kMaxListEntries ||
        list.points + m_count > kMaxListTablePoints)
        return true;
    list.LineShapeList.push_back(*this);
    list.points += m_count;
    return true;
}

bool CLineShape::SetFromText(const std::string& text, bool use_list, bool wide_grid,
                             const CLineShapeDataFile* data)
{
    if (use_list)
        return SetFromListOrText(text, data);
    // The copy carries the present settings into the parse, and a builder that fails half-way
    // spoils only the copy.
    CLineShape work(*this);
    // A shape made without tables parses as one with the default's zero tables.
    const auto n = static_cast<std::size_t>(std::max(work.m_count, 0));
    if (work.m_table.size() < n || work.m_table_derivative.size() < n || work.m_coarse_table.size() < n ||
        work.m_coarse_derivative.size() < n)
        work.ZeroTables();
    if (work.ParseText(text, wide_grid, data)) {
        *this = std::move(work);
        return true;
    }
    m_text = std::move(work.m_text);
    return false;
}

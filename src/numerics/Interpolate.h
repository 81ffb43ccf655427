// One sampled curve y(x), regular (evenly spaced from a start to an end) or
// irregular (explicit abscissae, sorted ascending on load), answering linear
// interpolation queries. Queries never allocate.
#pragma once

#include <vector>

class CInterpolate {
public:
    CInterpolate() = default;
    CInterpolate(const CInterpolate& other) = default;
    CInterpolate& operator=(const CInterpolate& other) = default;
    virtual ~CInterpolate() = default;

    // FALSE (table unchanged) when |start - end| < 1e-12, count < 2 or no values.
    bool LoadRegular(double start, double end, int count, const double* values);
    bool SetRegular(double start, double end, int count, const double* values)
    {
        return LoadRegular(start, end, count, values);
    }
    // FALSE (table unchanged) when an array is missing or count < 2; adds the
    // offset to every abscissa and sorts the pairs ascending (stable).
    bool LoadIrregular(const double* abscissae, int count, const double* values, double offset);
    bool SetIrregular(const double* abscissae, int count, const double* values, double offset)
    {
        return LoadIrregular(abscissae, count, values, offset);
    }

    // -1e300 for an empty table and, on a regular table, outside [start,
    // end + one step); 0 outside an irregular table beyond one end interval
    // (plus the tolerance).
    double Interpolate(double x, double tolerance_below = 0.0, double tolerance_above = 0.0) const;
    double InterpolateClamped(double x) const;
    double InterpolateZeroOutside(double x) const;
    double Extrapolate(double x) const;
    void ScaleValues(double factor);
    void ScaleAbscissa(double factor);

    int GetCount() const { return m_count; }
    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    bool IsIrregular() const { return !m_abscissae.empty(); }

    static constexpr double kEmpty = -1e300;

private:
    bool Usable() const { return m_count >= 2 && static_cast<int>(m_values.size()) >= m_count; }
    double Position(double x) const { return (x - m_start) / (m_end - m_start) * (m_count - 1); }
    double InterpolateIrregular(double x, double tolerance_below, double tolerance_above) const;
    // Empties the table (a load whose arrays could not be allocated).
    void Clear();

    int m_count = 0;
    std::vector<double> m_values;
    std::vector<double> m_abscissae;  // empty for a regular table
    double m_start = 0.0;
    double m_end = 1.0;
};

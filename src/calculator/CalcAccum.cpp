/*
 * Holds the left operand of a calculation as a scalar, a variable name or an array, and applies
 * arithmetic and functions to it. m_kind tells which of m_scalar, m_name and m_vector counts.
 * Two-operand methods go through Combine, and the functions of one operand, except Norm, through
 * Apply; both look a variable's values up in the calculator and write the results to m_vector, so
 * the variable itself stays unchanged. GetVector hands the result over as an array. No error is
 * reported: an operand without values or of another length leaves the left values as they were.
 */
#include "calculator/CalcAccum.h"

#include "calculator/Calculator.h"
#include "numerics/SGConv.h"

#include <algorithm>
#include <cmath>

namespace {

// Resolves a name through the calculator; a name without values gives n = 0.
void Resolve(CCalculator& calc, const std::string& name, int& n, const double*& values)
{
    n = 0;
    values = nullptr;
    calc.LookupVariable(name, n, values);
    // Both outputs are cleared together, so callers need to test only the count.
    if (n <= 0 || !values) {
        n = 0;
        values = nullptr;
    }
}

// Running integral of `values` (in place) with the Savitzky-Golay integral
// row of width 5 and degree 2: each point first becomes the mean of the
// fitted quadratic over the half window that ends at it (ends padded with
// the end values), then out[0] = 0 and out[k] = step * (c[1] + ... + c[k]).
// erfc(t) at t = (j - half) * step, t from -5 to 5: the Gaussian density
// integrated from the low end and the result reversed.
std::vector<double> BuildErfcTable(double step)
{
    // A step of 0.001 gives 10001 points with t = 0 at index 5000.
    const int count = static_cast<int>(1.0 + 10.0 / step);
    const int half = count / 2;
    // 4 * atan(1) is pi, so the factor is 2 / sqrt(pi) and the full integral comes to about 2, the
    // value of erfc far below zero.
    const double scale = 2.0 / std::sqrt(4.0 * std::atan(1.0));
    std::vector<double> table(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = (i - half) * step;
        table[static_cast<std::size_t>(i)] = scale * std::exp(-t * t);
    }
    CSGConv(5, 2).Integrate(false, table.data(), count, step);
    // The running integral rises from 0 to about 2 and equals 1 + erf(t). Since erf is odd and the
    // grid symmetric, reversing it gives 1 - erf(t), which is erfc(t).
    std::reverse(table.begin(), table.end());
    return table;
}

constexpr double kErfcStep = 0.001;

// The table is built on the first call and then shared by all accumulators for the rest of the
// program.
const std::vector<double>& SharedErfcTable()
{
    static const std::vector<double> table = BuildErfcTable(kErfcStep);
    return table;
}

}  // namespace

// Leaves m_name as it is; GetVector uses that name to find the length for a scalar.
void CCalcAccum::SetScalar(double value)
{
    m_kind = KIND_SCALAR;
    m_scalar = value;
}

void CCalcAccum::SetVariable(const std::string& name)
{
    m_kind = KIND_VARIABLE;
    m_name = name;
}

// A null pointer with a positive count gives that many zeros. The values must not point into
// m_vector itself, which assign does not allow.
void CCalcAccum::SetVector(int n, const double* values)
{
    if (n <= 0)
        m_vector.clear();
    else if (values)
        m_vector.assign(values, values + n);
    else
        m_vector.assign(static_cast<std::size_t>(n), 0.0);
    m_kind = KIND_VECTOR;
}

// Turns the operand into an array for good, so m_kind is changed too. The returned pointer leads
// into m_vector and holds only until that array is next changed; an empty array gives null.
bool CCalcAccum::GetVector(CCalculator& calc, int& count, const double*& values)
{
    if (m_kind == KIND_SCALAR) {
        int n = 0;
        const double* resolved = nullptr;
        Resolve(calc, m_name, n, resolved);
        // The scalar is repeated once for each value of the variable m_name; if that has no
        // values, the array is empty.
        m_vector.assign(static_cast<std::size_t>(n), m_scalar);
        m_kind = KIND_VECTOR;
    } else if (m_kind == KIND_VARIABLE) {
        int n = 0;
        const double* resolved = nullptr;
        Resolve(calc, m_name, n, resolved);
        SetVector(n, resolved);
    }
    count = GetCount();
    values = m_vector.empty() ? nullptr : m_vector.data();
    return true;
}

// L op R for every kind of left and right operand. Arrays of unequal
// lengths never combine: the left operand passes through unchanged.
template <class Op>
void CCalcAccum::Combine(CCalculator& calc, CCalcAccum& right, Op op)
{
    int rn = 0;
    const double* rv = nullptr;
    if (right.m_kind == KIND_VARIABLE) {
        // Resolved below, after the left operand where that is a variable too.
    } else if (right.m_kind == KIND_VECTOR) {
        rn = right.GetCount();
        rv = right.m_vector.data();
    } else if (right.m_kind != KIND_SCALAR) {
        return;
    }

    // The right operand is only read. Results go to the left one, which becomes an array unless
    // both sides are scalars or the method returns early.
    switch (m_kind) {
    case KIND_SCALAR: {
        const double left = m_scalar;
        if (right.m_kind == KIND_SCALAR) {
            m_scalar = op(left, right.m_scalar);
            return;
        }
        if (right.m_kind == KIND_VARIABLE)
            Resolve(calc, right.m_name, rn, rv);
        // Without right values the left operand stays a scalar.
        if (rn <= 0)
            return;
        m_vector.resize(static_cast<std::size_t>(rn));
        for (int i = 0; i < rn; ++i)
            m_vector[i] = op(left, rv[i]);
        m_kind = KIND_VECTOR;
        return;
    }
    case KIND_VARIABLE: {
        int ln = 0;
        const double* lv = nullptr;
        Resolve(calc, m_name, ln, lv);
        if (right.m_kind == KIND_SCALAR) {
            if (ln <= 0)
                return;
            const double r = right.m_scalar;
            m_vector.resize(static_cast<std::size_t>(ln));
            for (int i = 0; i < ln; ++i)
                m_vector[i] = op(lv[i], r);
            m_kind = KIND_VECTOR;
            return;
        }
        if (right.m_kind == KIND_VARIABLE) {
            SetVector(ln, lv);  // the lookup of the right operand replaces lv
            Resolve(calc, right.m_name, rn, rv);
            // The left values are already copied, so with unequal lengths the result is the left
            // variable as an array, not as a name.
            if (rn > 0 && rn == ln)
                for (int i = 0; i < ln; ++i)
                    m_vector[i] = op(m_vector[i], rv[i]);
            return;
        }
        // Here the left operand stays a variable when the lengths differ, since nothing has been
        // copied yet.
        if (rn != ln)
            return;
        m_vector.resize(static_cast<std::size_t>(ln));
        for (int i = 0; i < ln; ++i)
            m_vector[i] = op(lv[i], rv[i]);
        m_kind = KIND_VECTOR;
        return;
    }
    case KIND_VECTOR: {
        const int n = GetCount();
        if (right.m_kind == KIND_SCALAR) {
            const double r = right.m_scalar;
            for (int i = 0; i < n; ++i)
                m_vector[i] = op(m_vector[i], r);
            return;
        }
        if (right.m_kind == KIND_VARIABLE)
            Resolve(calc, right.m_name, rn, rv);
        // A right array of one value is not spread like a scalar: against three left values it
        // changes nothing.
        if (rn != n)
            return;
        for (int i = 0; i < n; ++i)
            m_vector[i] = op(m_vector[i], rv[i]);
        return;
    }
    default:
        return;
    }
}

void CCalcAccum::Add(CCalculator& calc, CCalcAccum& right)
{
    Combine(calc, right, [](double a, double b) { return a + b; });
}

void CCalcAccum::Subtract(CCalculator& calc, CCalcAccum& right)
{
    Combine(calc, right, [](double a, double b) { return a - b; });
}

void CCalcAccum::Multiply(CCalculator& calc, CCalcAccum& right)
{
    Combine(calc, right, [](double a, double b) { return a * b; });
}

void CCalcAccum::Divide(CCalculator& calc, CCalcAccum& right)
{
    // A zero divisor leaves the dividend; a NaN divisor divides.
    Combine(calc, right, [](double a, double b) { return b == 0.0 ? a : a / b; });
}

void CCalcAccum::Power(CCalculator& calc, CCalcAccum& right)
{
    // The left operand is the base: 2 with a right operand of 3 gives 8.
    Combine(calc, right, [](double a, double b) { return std::pow(a, b); });
}

void CCalcAccum::ClipBelow(CCalculator& calc, CCalcAccum& right)
{
    // The right operand is the lower limit: 2 against 5 becomes 5, and 7 stays. A comparison with
    // NaN is false, so the left value then stays.
    Combine(calc, right, [](double a, double b) { return b > a ? b : a; });
}

void CCalcAccum::ClipAbove(CCalculator& calc, CCalcAccum& right)
{
    // The right operand is the upper limit: 7 against 5 becomes 5, and 2 stays.
    Combine(calc, right, [](double a, double b) { return b < a ? b : a; });
}

template <class F>
void CCalcAccum::Apply(CCalculator& calc, F f)
{
    if (m_kind == KIND_SCALAR) {
        m_scalar = f(m_scalar);
    } else if (m_kind == KIND_VARIABLE) {
        int n = 0;
        const double* v = nullptr;
        Resolve(calc, m_name, n, v);
        // A variable without values stays a variable, and f is not called.
        if (n <= 0)
            return;
        m_vector.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            m_vector[i] = f(v[i]);
        m_kind = KIND_VECTOR;
    } else if (m_kind == KIND_VECTOR) {
        for (double& x : m_vector)
            x = f(x);
    }
}

void CCalcAccum::Sqrt(CCalculator& calc)
{
    // Negative input gives 0 instead of NaN; NaN fails the comparison and gives 0 as well.
    Apply(calc, [](double x) { return x >= 0.0 ? std::sqrt(x) : 0.0; });
}

void CCalcAccum::Log(CCalculator& calc)
{
    // Zero is excluded too, as its logarithm would be minus infinity.
    Apply(calc, [](double x) { return x > 0.0 ? std::log(x) : 0.0; });
}

void CCalcAccum::Exp(CCalculator& calc)
{
    Apply(calc, [](double x) { return std::exp(x); });
}

void CCalcAccum::Sin(CCalculator& calc)
{
    // Angles are in radians, here and in the other trigonometric functions.
    Apply(calc, [](double x) { return std::sin(x); });
}

void CCalcAccum::Cos(CCalculator& calc)
{
    Apply(calc, [](double x) { return std::cos(x); });
}

void CCalcAccum::Tan(CCalculator& calc)
{
    // The tangent of an infinity is a floating-point fault: 1e200 instead.
    Apply(calc, [](double x) { return std::isinf(x) ? 1e200 : std::tan(x); });
}

void CCalcAccum::Atan(CCalculator& calc)
{
    Apply(calc, [](double x) { return std::atan(x); });
}

void CCalcAccum::Abs(CCalculator& calc)
{
    Apply(calc, [](double x) { return std::fabs(x); });
}

void CCalcAccum::Zero(CCalculator& calc)
{
    // Negative values become 0; NaN is not below 0 and passes through.
    Apply(calc, [](double x) { return x < 0.0 ? 0.0 : x; });
}

void CCalcAccum::StepUp(CCalculator& calc)
{
    // Zero counts as reached and gives 1, both here and in StepDown, so the two sum to 2 at 0 and
    // to 1 at other numbers.
    Apply(calc, [](double x) { return x < 0.0 ? 0.0 : 1.0; });
}

void CCalcAccum::StepDown(CCalculator& calc)
{
    Apply(calc, [](double x) { return x > 0.0 ? 0.0 : 1.0; });
}

void CCalcAccum::Erfc(CCalculator& calc)
{
    Apply(calc, [this](double x) { return ErfcLookup(x); });
}

// Scales an array to length 1, so 3 and 4 become 0.6 and 0.8. The sum needs all values at once,
// which is why this does not use Apply.
void CCalcAccum::Norm(CCalculator& calc)
{
    if (m_kind == KIND_SCALAR) {
        const double x = m_scalar;
        // A scalar is reduced to its sign; zero, and negative values so small that their square is
        // at most 1e-200, give 1.
        m_scalar = (x * x > 1e-200 && x < 0.0) ? -1.0 : 1.0;
        return;
    }
    if (m_kind == KIND_VARIABLE) {
        int n = 0;
        const double* v = nullptr;
        Resolve(calc, m_name, n, v);
        if (n <= 0)
            return;
        SetVector(n, v);
    } else if (m_kind != KIND_VECTOR) {
        return;
    }
    double sum = 0.0;
    for (double x : m_vector)
        sum += x * x;
    // The limit keeps the division away from a zero or vanishing length; such an array is filled
    // with ones instead.
    if (sum > 1e-200) {
        const double length = std::sqrt(sum);
        for (double& x : m_vector)
            x /= length;
    } else {
        std::fill(m_vector.begin(), m_vector.end(), 1.0);
    }
}

double CCalcAccum::ErfcLookup(double x) const
{
    const std::vector<double>& table = SharedErfcTable();
    const int count = static_cast<int>(table.size());
    const int half = count / 2;
    // Rounds down to a grid point without interpolation: 0.5 gives 500 and entry 5500, while
    // -0.0005 gives -1 and entry 4999.
    const double q = std::floor(x / kErfcStep);
    // NaN must leave here, because it would pass both range tests below and cannot be converted to
    // an index.
    if (std::isnan(q))
        return q;
    // The range is tested on the double, before the cast, so huge or infinite input gets the limit
    // value 2 or 0 and never reaches the conversion to int.
    if (q < -half)
        return 2.0;
    if (q >= count - half)
        return 0.0;
    return table[static_cast<std::size_t>(static_cast<int>(q) + half)];
}

// One entry of the calculator's value stack: a scalar, a named variable or a
// vector, with the operators and functions that combine entries in place.
#pragma once

#include <string>
#include <vector>

class CCalculator;

class CCalcAccum {
public:
    enum Kind { KIND_EMPTY = 0, KIND_SCALAR = 1, KIND_VARIABLE = 2, KIND_VECTOR = 3 };

    CCalcAccum() = default;
    CCalcAccum(const CCalcAccum& other) = default;
    CCalcAccum& operator=(const CCalcAccum& other) = default;
    CCalcAccum(CCalcAccum&& other) noexcept = default;
    CCalcAccum& operator=(CCalcAccum&& other) noexcept = default;
    virtual ~CCalcAccum() = default;

    void SetScalar(double value);
    void SetVariable(const std::string& name);
    // Makes the entry a vector of n copied values (n zeros without values);
    // n <= 0 gives a vector without values. Scalar and name stay.
    void SetVector(int n, const double* values);
    double GetScalar() const { return m_scalar; }
    int GetKind() const { return m_kind; }
    const std::string& GetName() const { return m_name; }
    int GetCount() const { return static_cast<int>(m_vector.size()); }

    // Turns the entry into values: a scalar is spread over as many values as
    // the lookup of its own name gives, a variable is resolved and copied.
    bool GetVector(CCalculator& calc, int& count, const double*& values);

    // Binary operators: this entry is the left operand and takes the result.
    void Add(CCalculator& calc, CCalcAccum& right);
    void Subtract(CCalculator& calc, CCalcAccum& right);
    void Multiply(CCalculator& calc, CCalcAccum& right);
    void Divide(CCalculator& calc, CCalcAccum& right);
    void Power(CCalculator& calc, CCalcAccum& right);
    void ClipBelow(CCalculator& calc, CCalcAccum& right);
    void ClipAbove(CCalculator& calc, CCalcAccum& right);

    // Functions: the entry is replaced by the function of itself.
    void Sqrt(CCalculator& calc);
    void Log(CCalculator& calc);
    void Exp(CCalculator& calc);
    void Sin(CCalculator& calc);
    void Cos(CCalculator& calc);
    void Tan(CCalculator& calc);
    void Atan(CCalculator& calc);
    void Abs(CCalculator& calc);
    void Zero(CCalculator& calc);
    void Norm(CCalculator& calc);
    void Erfc(CCalculator& calc);
    void StepUp(CCalculator& calc);
    void StepDown(CCalculator& calc);

    // Complementary error function by table look-up without interpolation
    // (step 0.001): 2 below -5, 0 from 5 + step on. The table is computed
    // once per process at the first call and only read afterwards, so any
    // number of threads may look up at once.
    double ErfcLookup(double x) const;

private:
    template <class Op>
    void Combine(CCalculator& calc, CCalcAccum& right, Op op);
    template <class F>
    void Apply(CCalculator& calc, F f);

    int m_kind = KIND_EMPTY;
    double m_scalar = 0.0;
    std::string m_name;
    std::vector<double> m_vector;
};

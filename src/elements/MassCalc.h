// The formula-mass dialect of the expression calculator: every variable name
// stands for the isotopic mass that the application's isotope table gives it.
//
// The general calculator is built elsewhere; until this class derives from
// it, it carries the part of the calculator's language that formula masses
// use: numbers, names from the caller's list (longest match first, case
// counting), + - * / ^ and brackets, evaluated left to right on a value stack.
#pragma once

#include <string>
#include <vector>

class CMassCalc {
public:
    explicit CMassCalc(std::string expression = std::string());
    virtual ~CMassCalc() = default;

    void SetExpression(const std::string& expression);
    // Parses and evaluates the expression over `names`; false for an empty
    // list or a text that does not form one expression.
    bool Evaluate(const std::vector<std::string>& names);
    // The result values when exactly one entry remains; they stay valid
    // until the next SetExpression or Evaluate.
    bool GetResult(int& count, const double*& values);

    // One value: the isotopic mass of the name (0 for a name the table
    // lacks); false and no values without an application object.
    virtual bool LookupVariable(const std::string& name, int& count, const double*& values);

private:
    struct Entry {
        enum Kind { kScalar, kVariable, kVector } kind = kScalar;
        double scalar = 0.0;
        std::string name;
        std::vector<double> values;
    };
    enum Token { kId, kNum, kBra, kKet, kPlus, kMinus, kMult, kDiv, kDone, kPow, kOther };

    static double Apply(Token op, double left, double right);
    void NextToken();
    bool ParseExpression(int depth);
    bool ParseTerm(int depth);
    bool ParseFactor(int depth);
    void Combine(Token op);
    std::vector<double> Resolve(const std::string& name);

    std::string m_expression;
    std::size_t m_pos = 0;
    const std::vector<std::string>* m_names = nullptr;  // during Evaluate
    Token m_token = kDone;
    std::string m_token_text;
    double m_token_value = 0.0;
    std::vector<Entry> m_stack;
    std::vector<double> m_result;
    double m_lookup_value = 0.0;
};

// The expression calculator: a one-line arithmetic language over numbers and
// named arrays, read by recursive descent and evaluated on a value stack.
// Subclasses give names their meaning by overriding LookupVariable.
#pragma once

#include "calculator/CalcAccum.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CCalculator {
public:
    enum Token {
        ID = 0, NUM = 1, BRA = 2, KET = 3, PLUS = 4, MINUS = 5, MULT = 6, DIV = 7, DONE = 8,
        SQRT = 9, LOG = 10, EXP = 11, SIN = 12, COS = 13, ZERO = 14, ABS = 15, POW = 16,
        TAN = 17, ATAN = 18, NORM = 19, CLIP_BELOW = 20, CLIP_ABOVE = 21, ERFC = 22,
        STEPUP = 23, STEPDOWN = 24, UNKNOWN = 25
    };

    // Brackets and function calls nested deeper than this fail the evaluation.
    static constexpr int kMaxNesting = 200;

    CCalculator() = default;
    explicit CCalculator(const std::string& expression);
    CCalculator(const CCalculator&) = delete;
    CCalculator& operator=(const CCalculator&) = delete;
    virtual ~CCalculator() = default;

    // New text; empties the value stack and the name list.
    void SetExpression(const std::string& expression);

    // Reads and evaluates the text with `names` as the variables the
    // tokenizer may recognise. FALSE at once for an empty list, and when the
    // text is not one expression. The text is consumed: a second call without
    // SetExpression fails.
    bool Evaluate(const std::vector<std::string>& names);

    // The one entry left on the stack as values, owned by the calculator and
    // valid until the next SetExpression, Evaluate or destruction. FALSE,
    // count 0 and no values unless exactly one entry is on the stack.
    bool GetResult(int& count, const double*& values);

    // The single value of the result, or 0.
    double GetScalarResult();

    // What a name stands for. Sets count and values (count 0, no values for a
    // name that does not resolve). The values stay the calculator's and are
    // valid until its next look-up. The base resolves every name to 2, 3, 5.
    virtual bool LookupVariable(const std::string& name, int& count, const double*& values);

protected:
    // Reads a name as scanf reads " <prefix> %d " or " <prefix> %lg ": blanks,
    // the prefix, a number; whatever follows the number is ignored.
    static bool ReadNamedNumber(std::string_view name, std::string_view prefix, int& number);
    static bool ReadNamedNumber(std::string_view name, std::string_view prefix, double& number);

    // Reads one token from the front of the text (into m_token and, for a
    // name or a number, m_token_text or m_token_value).
    void NextToken();
    bool Parse();
    bool ParseExpression(int depth);
    bool ParseTerm(int depth);
    bool ParseFactor(int depth);
    void PushVariable(const std::string& name);
    void PushNumber(double value);
    void ApplyOperator(int token);
    void ApplyFunction(int token);

    // Text still to be read: m_expression from m_position on.
    std::string m_expression;
    std::size_t m_position = 0;
    std::vector<std::string> m_names;
    std::string m_token_text;
    double m_token_value = 0.0;
    int m_token = DONE;
    std::vector<CCalcAccum> m_stack;

private:
    // The names without their leading white space, for the name test.
    std::vector<std::string_view> m_match_names;
};

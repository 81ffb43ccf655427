/*
 * Evaluates a one-line expression in a single pass, computing while it reads and building no tree.
 * NextToken keeps one token of look-ahead in m_token; the Parse methods choose by it and leave it
 * on the first token they did not use. Factors push entries on m_stack, and ApplyOperator and
 * ApplyFunction fold them in place, so a whole expression ends as one entry. For 2*(3+4) the stack
 * holds 2 3 4, then 2 7, then 14. Evaluate has to succeed before GetResult or GetScalarResult has
 * anything to read.
 */
#include "calculator/Calculator.h"

#include "platform/StringUtil.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <new>

namespace {

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A number at the front of a null-terminated text as "%lf" reads it, in the C
// locale: "nan", "inf" and values beyond the range of a double included.
// `used` is the length of the text read.
bool ScanNumber(const char* text, double& value, std::size_t& used)
{
    // Created at the first call and kept for the life of the process. Under a locale with a
    // decimal comma, plain strtod would stop at the point and read 2.5 as 2.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    char* end = nullptr;
    const double v = strtod_l(text, &end, c_locale);
    // An end pointer still at the start means nothing was read, which tells a failure from a
    // genuine 0.
    if (end == text)
        return false;
    value = v;
    used = static_cast<std::size_t>(end - text);
    return true;
}

bool ScanNumber(const char* text, double& value)
{
    std::size_t used = 0;
    return ScanNumber(text, value, used);
}

// A number's text ends before the first of these after the number read (so
// the sign of an exponent stays with it).
constexpr std::string_view kNumberDelimiters = " \t()+-*/^";

struct FunctionName {
    std::string_view text;
    CCalculator::Token token;
};

// Tried in this order; the first that begins the text wins.
constexpr FunctionName kFunctions[] = {
    {"SQRT", CCalculator::SQRT},         {"LOG", CCalculator::LOG},
    {"EXP", CCalculator::EXP},           {"SIN", CCalculator::SIN},
    {"COS", CCalculator::COS},           {"ZERO", CCalculator::ZERO},
    {"ABS", CCalculator::ABS},           {"ATAN", CCalculator::ATAN},
    {"ERFC", CCalculator::ERFC},         {"STEPUP", CCalculator::STEPUP},
    {"STEPDOWN", CCalculator::STEPDOWN}, {"TAN", CCalculator::TAN},
    {"NORM", CCalculator::NORM},         {"CLIP_BELOW", CCalculator::CLIP_BELOW},
    {"CLIP_ABOVE", CCalculator::CLIP_ABOVE},
};

// Tokens written as a name followed by a bracketed argument; the two clip
// tokens are operators between factors.
bool IsFunction(int token)
{
    switch (token) {
    case CCalculator::SQRT:
    case CCalculator::LOG:
    case CCalculator::EXP:
    case CCalculator::SIN:
    case CCalculator::COS:
    case CCalculator::TAN:
    case CCalculator::ATAN:
    case CCalculator::ABS:
    case CCalculator::ZERO:
    case CCalculator::NORM:
    case CCalculator::ERFC:
    case CCalculator::STEPUP:
    case CCalculator::STEPDOWN:
        return true;
    default:
        return false;
    }
}

}  // namespace

CCalculator::CCalculator(const std::string& expression) : m_expression(expression) {}

void CCalculator::SetExpression(const std::string& expression)
{
    m_expression = expression;
    // Evaluate reads on from m_position, so without this reset a new text would be entered at the
    // place where the old one stopped.
    m_position = 0;
    m_stack.clear();
    m_names.clear();
    m_match_names.clear();
}

bool CCalculator::Evaluate(const std::vector<std::string>& names)
{
    if (names.empty())
        return false;
    // The views in m_match_names point into these copies, index for index, so they must be rebuilt
    // whenever m_names changes.
    m_names = names;
    m_match_names.clear();
    m_match_names.reserve(m_names.size());
    for (const std::string& name : m_names) {
        std::string_view view(name);
        while (!view.empty() && IsWhite(view.front()))
            view.remove_prefix(1);
        m_match_names.push_back(view);
    }
    m_stack.clear();
    bool ok = false;
    try {
        ok = Parse();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        m_stack.clear();  // nothing half-computed can be read as a result
    return ok;
}

bool CCalculator::GetResult(int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    if (m_stack.size() != 1)
        return false;
    try {
        m_stack.front().GetVector(*this, count, values);
    } catch (const std::bad_alloc&) {
        count = 0;
        values = nullptr;
        return false;
    }
    // The count decides here, not what GetVector returned: a single entry that resolves to nothing
    // gives true with count 0 and null values.
    if (count <= 0) {
        count = 0;
        values = nullptr;
    }
    return true;
}

double CCalculator::GetScalarResult()
{
    if (m_stack.size() != 1)
        return 0.0;
    CCalcAccum& entry = m_stack.front();
    // A scalar is returned directly because GetVector would spread it over as many values as the
    // look-up of its name gives. With the base look-up that is three, and the test for a single
    // value below would fail.
    if (entry.GetKind() == CCalcAccum::KIND_SCALAR)
        return entry.GetScalar();
    if (entry.GetKind() != CCalcAccum::KIND_VARIABLE && entry.GetKind() != CCalcAccum::KIND_VECTOR)
        return 0.0;
    int count = 0;
    const double* values = nullptr;
    try {
        entry.GetVector(*this, count, values);
    } catch (const std::bad_alloc&) {
        return 0.0;
    }
    return (count == 1 && values) ? values[0] : 0.0;
}

bool CCalculator::LookupVariable(const std::string& /*name*/, int& count, const double*& values)
{
    // Static because the caller keeps a pointer to the values after this call returns.
    static const double kTable[3] = {2.0, 3.0, 5.0};
    count = 3;
    values = kTable;
    return true;
}

namespace {

// Shortens the caller's view past leading white space and the prefix. On a mismatch the white
// space is already gone. An empty prefix matches any name.
bool SkipPrefix(std::string_view& name, std::string_view prefix)
{
    while (!name.empty() && IsWhite(name.front()))
        name.remove_prefix(1);
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    return true;
}

}  // namespace

bool CCalculator::ReadNamedNumber(std::string_view name, std::string_view prefix, int& number)
{
    return SkipPrefix(name, prefix) && qx::ParseIntPrefix(name, number);
}

bool CCalculator::ReadNamedNumber(std::string_view name, std::string_view prefix, double& number)
{
    // The scan needs a terminating null, which a view does not promise, hence the copy into a
    // string.
    return SkipPrefix(name, prefix) && ScanNumber(std::string(name).c_str(), number);
}

// Tries brackets and operators first, then listed names, numbers and function names. Names come
// before numbers so that a listed name which is itself a number's text, such as 3.5 for
// CFormulaCalc, is read as ID and goes through LookupVariable.
void CCalculator::NextToken()
{
    // A sign after an operand is an operator; elsewhere it may begin a number.
    const bool after_operand = m_token == NUM || m_token == ID || m_token == KET;
    const std::string_view all(m_expression);
    std::size_t p = std::min(m_position, all.size());
    while (p < all.size() && IsWhite(all[p]))
        ++p;
    m_position = p;
    if (p == all.size()) {
        m_token = DONE;
        return;
    }
    const std::string_view text = all.substr(p);

    double number = 0.0;
    std::size_t number_length = 0;
    const bool is_number = ScanNumber(m_expression.c_str() + p, number, number_length);

    switch (text.front()) {
    case '(':
        m_token = BRA;
        ++m_position;
        return;
    case ')':
        m_token = KET;
        ++m_position;
        return;
    case '+':
    case '-':
        // In 3-2 the sign follows NUM and becomes MINUS; in 3*-2 it begins the number -2. A sign
        // before a bracket, as in -(2), also becomes MINUS, and ParseFactor refuses it at the
        // start of a factor.
        if (!is_number || after_operand) {
            m_token = text.front() == '+' ? PLUS : MINUS;
            ++m_position;
            return;
        }
        break;
    case '*':
        m_token = MULT;
        ++m_position;
        return;
    case '^':
        m_token = POW;
        ++m_position;
        return;
    case '/':
        m_token = DIV;
        ++m_position;
        return;
    default:
        break;
    }

    // The longest listed name that begins the text (its length counted with
    // the list entry's own white space); the first in the list on a tie.
    std::size_t best = m_names.size();
    std::size_t best_length = 0;
    for (std::size_t i = 0; i < m_match_names.size(); ++i) {
        const std::string_view name = m_match_names[i];
        if (name.empty() || !text.starts_with(name))
            continue;
        // With vb1 and vb10 both listed, the text vb10 matches both and the longer one must win,
        // or a stray 0 would be left in the text.
        if (best == m_names.size() || m_names[i].size() > best_length) {
            best = i;
            best_length = m_names[i].size();
        }
    }
    if (best != m_names.size()) {
        m_token = ID;
        m_token_text = m_names[best];
        // The position moves by the trimmed length, since leading white space was skipped above,
        // while m_token_text keeps the list entry unchanged for the look-up.
        m_position += m_match_names[best].size();
        return;
    }

    if (is_number) {
        // The number's text runs to the next delimiter; anything the number
        // itself did not use up to there is passed over.
        const std::size_t end = text.find_first_of(kNumberDelimiters, std::max<std::size_t>(1, number_length));
        m_token = NUM;
        m_token_value = number;
        // For 2.5kg*3 the number uses 3 characters, the search from there stops at the asterisk
        // and kg is skipped. For 1e-5*2 the search starts after the exponent, so its minus does
        // not end the number.
        m_position += end == std::string_view::npos ? text.size() : end;
        return;
    }

    // Reached only when no listed name fits, so a listed name hides a function it begins like. No
    // entry of the table begins another; a longer name added later must stand before the entry it
    // starts with.
    for (const auto& f : kFunctions) {
        if (text.starts_with(f.text)) {
            m_token = f.token;
            m_position += f.text.size();
            return;
        }
    }
    // The position stays put, but this cannot loop: no parse method accepts UNKNOWN, so the
    // evaluation fails.
    m_token = UNKNOWN;
}

bool CCalculator::Parse()
{
    // DONE is not an operand, so a sign at the very start can begin a number whatever token an
    // earlier run ended on.
    m_token = DONE;
    NextToken();
    if (!ParseExpression(0))
        return false;
    // A valid expression followed by more text fails here: 2 3 parses the 2 and stops with NUM as
    // the token.
    return m_token == DONE;
}

bool CCalculator::ParseExpression(int depth)
{
    if (!ParseTerm(depth))
        return false;
    while (m_token == PLUS || m_token == MINUS) {
        // Saved because NextToken overwrites m_token before the operator can be applied. Applying
        // it inside the loop groups to the left, so 10-4-3 gives 6 and then 3.
        const int op = m_token;
        NextToken();
        if (!ParseTerm(depth))
            return false;
        ApplyOperator(op);
    }
    return true;
}

bool CCalculator::ParseTerm(int depth)
{
    if (!ParseFactor(depth))
        return false;
    // These five operators share one level and are applied in the order written, so 8/4*2 gives 2
    // and then 4.
    while (m_token == MULT || m_token == DIV || m_token == POW || m_token == CLIP_BELOW || m_token == CLIP_ABOVE) {
        const int op = m_token;
        NextToken();
        if (!ParseFactor(depth))
            return false;
        ApplyOperator(op);
    }
    return true;
}

// On success exactly one entry has been added to m_stack and m_token is the token after the
// factor. A failure may leave entries behind, which Evaluate clears.
bool CCalculator::ParseFactor(int depth)
{
    if (m_token == ID) {
        PushVariable(m_token_text);
        NextToken();
        return true;
    }
    if (m_token == NUM) {
        PushNumber(m_token_value);
        NextToken();
        return true;
    }
    if (m_token == BRA) {
        // Bounds the recursion, and with it the use of the call stack. The outermost bracket is
        // met at depth 0, so 200 open levels pass and the 201st fails.
        if (depth >= kMaxNesting)
            return false;
        NextToken();
        if (!ParseExpression(depth + 1) || m_token != KET)
            return false;
        NextToken();
        return true;
    }
    if (IsFunction(m_token)) {
        if (depth >= kMaxNesting)
            return false;
        const int function = m_token;
        NextToken();
        if (m_token != BRA)
            return false;
        NextToken();
        if (!ParseExpression(depth + 1))
            return false;
        // The argument is now the top entry. The function is applied before the closing bracket is
        // checked; if that is missing, the whole evaluation fails and the value is dropped.
        ApplyFunction(function);
        if (m_token != KET)
            return false;
        NextToken();
        return true;
    }
    return false;
}

// SetVariable gets the name but no calculator to resolve it with, so a name without values does
// not fail the parse.
void CCalculator::PushVariable(const std::string& name)
{
    CCalcAccum entry;
    entry.SetVariable(name);
    m_stack.push_back(std::move(entry));
}

void CCalculator::PushNumber(double value)
{
    CCalcAccum entry;
    entry.SetScalar(value);
    m_stack.push_back(std::move(entry));
}

// The left operand was pushed first and lies below the right one. It takes the result in place, so
// removing the top leaves one entry for the two. Both references point into m_stack, and growing
// the stack during the operation could invalidate them.
void CCalculator::ApplyOperator(int token)
{
    if (m_stack.size() < 2)
        return;
    CCalcAccum& right = m_stack.back();
    CCalcAccum& left = m_stack[m_stack.size() - 2];
    switch (token) {
    case PLUS: left.Add(*this, right); break;
    case MINUS: left.Subtract(*this, right); break;
    case MULT: left.Multiply(*this, right); break;
    case DIV: left.Divide(*this, right); break;
    case POW: left.Power(*this, right); break;
    case CLIP_BELOW: left.ClipBelow(*this, right); break;
    case CLIP_ABOVE: left.ClipAbove(*this, right); break;
    default: return;
    }
    m_stack.pop_back();
}

// Replaces the top entry and keeps the stack depth. A new function also needs its token in
// kFunctions and IsFunction; one absent from this switch would leave its argument unchanged.
void CCalculator::ApplyFunction(int token)
{
    if (m_stack.empty())
        return;
    CCalcAccum& top = m_stack.back();
    switch (token) {
    case SQRT: top.Sqrt(*this); break;
    case LOG: top.Log(*this); break;
    case EXP: top.Exp(*this); break;
    case SIN: top.Sin(*this); break;
    case COS: top.Cos(*this); break;
    case TAN: top.Tan(*this); break;
    case ATAN: top.Atan(*this); break;
    case ABS: top.Abs(*this); break;
    case ZERO: top.Zero(*this); break;
    case NORM: top.Norm(*this); break;
    case ERFC: top.Erfc(*this); break;
    case STEPUP: top.StepUp(*this); break;
    case STEPDOWN: top.StepDown(*this); break;
    default: break;
    }
}

#include "elements/MassCalc.h"

#include "elements/ElementAppSettings.h"
#include "elements/IsotopeMassTable.h"
#include "platform/StringUtil.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kMaxDepth = 200;

}  // namespace

double CMassCalc::Apply(Token op, double left, double right)
{
    switch (op) {
    case kPlus:
        return left + right;
    case kMinus:
        return left - right;
    case kMult:
        return left * right;
    case kDiv:  // a zero divisor leaves the dividend
        return right == 0.0 ? left : left / right;
    default:
        return std::pow(left, right);
    }
}

CMassCalc::CMassCalc(std::string expression) : m_expression(std::move(expression))
{
}

void CMassCalc::SetExpression(const std::string& expression)
{
    m_expression = expression;
    m_pos = 0;
    m_stack.clear();
    m_names = nullptr;
}

bool CMassCalc::LookupVariable(const std::string& name, int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    CIsotopeMassTable* table = GetAppIsotopeMassTable();
    if (!table)
        return false;
    m_lookup_value = table->GetIsotopeMass(name);
    count = 1;
    values = &m_lookup_value;
    return true;
}

std::vector<double> CMassCalc::Resolve(const std::string& name)
{
    int count = 0;
    const double* values = nullptr;
    LookupVariable(name, count, values);
    if (count <= 0 || !values)
        return {};
    return std::vector<double>(values, values + count);
}

void CMassCalc::NextToken()
{
    const std::string& text = m_expression;
    while (m_pos < text.size() && (text[m_pos] == ' ' || text[m_pos] == '\t' || text[m_pos] == '\r' ||
                                   text[m_pos] == '\n'))
        ++m_pos;
    if (m_pos >= text.size()) {
        m_token = kDone;
        return;
    }
    const char* front = text.c_str() + m_pos;
    double number = 0.0;
    const bool is_number = qx::Scan(front, "%lf", &number) == 1;
    std::size_t number_length = 0;
    if (is_number) {
        number_length = 1;
        while (m_pos + number_length < text.size() &&
               std::string_view(" \t()+-*/^").find(text[m_pos + number_length]) == std::string_view::npos)
            ++number_length;
    }
    const char c = text[m_pos];
    if (c == '(' || c == ')') {
        m_token = c == '(' ? kBra : kKet;
        ++m_pos;
        return;
    }
    if ((c == '+' || c == '-') && !is_number) {
        m_token = c == '+' ? kPlus : kMinus;
        ++m_pos;
        return;
    }
    if (c == '*' || c == '^' || c == '/') {
        m_token = c == '*' ? kMult : (c == '^' ? kPow : kDiv);
        ++m_pos;
        return;
    }
    // The longest listed name that the text starts with; a name's leading
    // blanks count towards its length but are not matched.
    std::size_t best = 0;
    std::size_t best_matched = 0;
    const std::string* best_name = nullptr;
    for (const std::string& name : *m_names) {
        const std::size_t lead = name.find_first_not_of(" \t\r\n");
        if (lead == std::string::npos || name.size() <= best)
            continue;
        const std::size_t length = name.size() - lead;
        if (text.compare(m_pos, length, name, lead, length) == 0) {
            best = name.size();
            best_matched = length;
            best_name = &name;
        }
    }
    if (best_name) {
        m_token = kId;
        m_token_text = *best_name;
        m_pos += best_matched;
        return;
    }
    if (is_number) {
        m_token = kNum;
        m_token_value = number;
        m_pos += number_length;
        return;
    }
    m_token = kOther;
}

bool CMassCalc::Evaluate(const std::vector<std::string>& names)
{
    if (names.empty())
        return false;
    m_names = &names;
    m_stack.clear();
    NextToken();
    const bool parsed = ParseExpression(0) && m_token == kDone;
    m_names = nullptr;
    return parsed;
}

bool CMassCalc::ParseExpression(int depth)
{
    if (!ParseTerm(depth))
        return false;
    while (m_token == kPlus || m_token == kMinus) {
        const Token op = m_token;
        NextToken();
        if (!ParseTerm(depth))
            return false;
        Combine(op);
    }
    return true;
}

bool CMassCalc::ParseTerm(int depth)
{
    if (!ParseFactor(depth))
        return false;
    while (m_token == kMult || m_token == kDiv || m_token == kPow) {
        const Token op = m_token;
        NextToken();
        if (!ParseFactor(depth))
            return false;
        Combine(op);
    }
    return true;
}

bool CMassCalc::ParseFactor(int depth)
{
    if (depth > kMaxDepth)
        return false;
    Entry entry;
    switch (m_token) {
    case kId:
        entry.kind = Entry::kVariable;
        entry.name = m_token_text;
        m_stack.push_back(std::move(entry));
        NextToken();
        return true;
    case kNum:
        entry.kind = Entry::kScalar;
        entry.scalar = m_token_value;
        m_stack.push_back(std::move(entry));
        NextToken();
        return true;
    case kBra:
        NextToken();
        if (!ParseExpression(depth + 1) || m_token != kKet)
            return false;
        NextToken();
        return true;
    default:
        return false;
    }
}

void CMassCalc::Combine(Token op)
{
    if (m_stack.size() < 2)
        return;
    Entry right = std::move(m_stack.back());
    m_stack.pop_back();
    Entry& left = m_stack.back();
    auto each = [op](std::vector<double>& values, double r) {
        for (double& v : values)
            v = Apply(op, v, r);
    };
    auto pairwise = [op](std::vector<double>& values, const std::vector<double>& r) {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = Apply(op, values[i], r[i]);
    };
    if (right.kind == Entry::kVariable)
        right.values = Resolve(right.name);

    if (left.kind == Entry::kScalar) {
        if (right.kind == Entry::kScalar) {
            left.scalar = Apply(op, left.scalar, right.scalar);
        } else if (!right.values.empty()) {
            std::vector<double> values(right.values.size(), left.scalar);
            pairwise(values, right.values);
            left.kind = Entry::kVector;
            left.values = std::move(values);
        }
        return;
    }
    if (left.kind == Entry::kVariable) {
        std::vector<double> values = Resolve(left.name);
        if (right.kind == Entry::kScalar) {
            if (!values.empty()) {
                each(values, right.scalar);
                left.kind = Entry::kVector;
                left.values = std::move(values);
            }
        } else if (right.kind == Entry::kVariable) {
            if (!values.empty() && values.size() == right.values.size())
                pairwise(values, right.values);
            left.kind = Entry::kVector;
            left.values = std::move(values);
        } else if (values.size() == right.values.size()) {
            pairwise(values, right.values);
            left.kind = Entry::kVector;
            left.values = std::move(values);
        }
        return;
    }
    if (right.kind == Entry::kScalar)
        each(left.values, right.scalar);
    else if (left.values.size() == right.values.size())
        pairwise(left.values, right.values);
}

bool CMassCalc::GetResult(int& count, const double*& values)
{
    count = 0;
    values = nullptr;
    if (m_stack.size() != 1)
        return false;
    Entry& entry = m_stack.front();
    if (entry.kind == Entry::kScalar) {
        m_result.assign(Resolve(entry.name).size(), entry.scalar);
    } else if (entry.kind == Entry::kVariable) {
        m_result = Resolve(entry.name);
    } else {
        m_result = entry.values;
    }
    count = static_cast<int>(m_result.size());
    values = m_result.empty() ? nullptr : m_result.data();
    return true;
}

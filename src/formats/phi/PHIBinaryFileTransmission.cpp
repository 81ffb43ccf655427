// The transmission function of a MultiPak "TFCParameters:" line: its two
// coefficient forms, their evaluation, and the log-log fit of tabulated
// transmission points.
#include "formats/phi/PHIBinaryFile.h"
#include "processing/ProcessingArrays.h"

#include "multivariate/SVDecom.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>

using processing_arrays::kTiny;

namespace {

// Obtains transmission coefficients from text or from a fit, and evaluates them.
// ParseTFCParameters walks the comma-separated fields with CFieldCursor and returns the
// coefficients with a form: form 1 is a polynomial in log10 of the ratio, form 0 a polynomial in a
// shifted and scaled ratio. EvaluateTransmission needs that same form and scaling to interpret
// them. FitLogLogPolynomial produces coefficients in the order that EvaluateLogLogPolynomial
// expects, constant term first. Where no usable coefficients exist, evaluation gives 1, which
// means no correction.
constexpr int kMaxCoefficients = 31;

// Fields of the text after the colon, split at commas. A field is usable
// only when a comma follows it, except where the caller accepts the last.
class CFieldCursor {
public:
    explicit CFieldCursor(std::string_view text) : m_text(text) {}

    // The next field; `terminated` tells whether a comma ended it.
    bool Next(std::string_view& field, bool& terminated)
    {
        // A position one past the size marks the end. Thus "1,2" gives "1" with a comma, "2"
        // without, and then false, while "1," still gives an empty last field.
        if (m_pos > m_text.size())
            return false;
        const std::size_t comma = m_text.find(',', m_pos);
        if (comma == std::string_view::npos) {
            field = m_text.substr(m_pos);
            m_pos = m_text.size() + 1;
            terminated = false;
        } else {
            field = m_text.substr(m_pos, comma - m_pos);
            m_pos = comma + 1;
            terminated = true;
        }
        return true;
    }

    bool NextInt(int& value)
    {
        std::string_view field;
        bool terminated = false;
        return Next(field, terminated) && terminated && qx::ParseIntPrefix(field, value);
    }

    bool NextCoefficient(double& value, bool last)
    {
        std::string_view field;
        bool terminated = false;
        return Next(field, terminated) && (terminated || last) && qx::ParseDoublePrefix(field, value);
    }

    // Appends as it goes, so out may hold part of the list after a failure; callers pass a
    // temporary vector. Only the last coefficient may lack its comma.
    bool NextCoefficients(int n, std::vector<double>& out)
    {
        for (int i = 0; i < n; ++i) {
            double value = 0.0;
            if (!NextCoefficient(value, i == n - 1))
                return false;
            out.push_back(value);
        }
        return true;
    }

private:
    // A view into the caller's string, which must outlive the cursor.
    std::string_view m_text;
    std::size_t m_pos = 0;
};

double Horner(const std::vector<double>& c, double x)
{
    double sum = 0.0;
    // Runs from the highest power down: for c = {1, 2, 3} and x = 2 the sum goes 3, 8, 17. An
    // empty vector gives 0.
    for (std::size_t k = c.size(); k-- > 0;)
        sum = sum * x + c[k];
    return sum;
}

}  // namespace

bool CPHIBinaryFile::ParseTFCParameters(double pass_energy, const std::string& line, std::vector<double>& coefficients,
                                        int& form, double& scale, double& offset, double& width)
{
    form = 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    CFieldCursor fields(std::string_view(line).substr(colon + 1));
    int enable = 0;
    int kind = 0;
    if (!fields.NextInt(enable) || enable < 1)
        return false;
    if (!fields.NextInt(kind))
        return false;
    // Success with the coefficients untouched: the caller goes on with those it passed in.
    if (kind < 1000)
        return true;
    coefficients.clear();
    if (kind == 1000) {
        int three = 0;
        int n = 0;
        // The list follows its own count: "1,1000,3,2,0.5,-0.3" after the colon gives the two
        // coefficients 0.5 and -0.3.
        if (!fields.NextInt(three) || three != 3 || !fields.NextInt(n) || n < 0 || n > kMaxCoefficients)
            return false;
        std::vector<double> values;
        if (!fields.NextCoefficients(n, values))
            return false;
        coefficients = values;
        return true;
    }
    if (kind != 1001)
        return false;
    form = 0;
    // The section of this pass energy: a field "PE <value>" whose number is
    // the pass energy (compared as a number, so PE 5 does not take PE 58.7).
    for (;;) {
        std::string_view field;
        bool terminated = false;
        // The text ended without a section for this pass energy. That counts as success, with
        // coefficients already cleared, so the transmission becomes 1.
        if (!fields.Next(field, terminated) || !terminated)
            return true;
        const std::size_t pe = field.find("PE ");
        if (pe == std::string_view::npos)
            continue;
        double value = 0.0;
        if (qx::ParseDoublePrefix(field.substr(pe + 3), value) && value == pass_energy)
            break;
    }
    int four = 0;
    if (!fields.NextInt(four) || four != 4)
        return false;
    std::string_view field;
    bool terminated = false;
    if (!fields.Next(field, terminated) || !terminated)
        return false;
    int n = 0;
    double s = 0.0, o = 0.0, w = 0.0;
    // One field holds four numbers separated by blanks: "2 10 0.5 3" means two coefficients, scale
    // 10, offset 0.5 and width 3.
    if (qx::Scan(std::string(field).c_str(), "%d %lg %lg %lg", &n, &s, &o, &w) != 4 || n < 0 || n > kMaxCoefficients)
        return false;
    std::vector<double> values;
    if (!fields.NextCoefficients(n, values))
        return false;
    // Results are stored only after the whole section has been read, so a failure leaves scale,
    // offset and width as the caller set them.
    coefficients = values;
    scale = s;
    offset = o;
    width = w;
    return true;
}

double CPHIBinaryFile::EvaluateTransmission(const std::vector<double>& coefficients, double ratio, int form,
                                            double scale, double offset, double width)
{
    if (coefficients.empty())
        return 1.0;
    // With coefficients {0, -1} and a ratio of 100, the logarithm is 2, the polynomial -2 and the
    // result 0.01.
    if (form == 1 && coefficients.size() > 1 && ratio > kTiny)
        return std::pow(10.0, Horner(coefficients, std::log10(ratio)));
    // Reached in form 1 with a single coefficient or a ratio too small for the logarithm; neutral
    // values replace the scaling arguments, which belong to form 0.
    if (form == 1) {
        offset = 0.0;
        width = 1.0;
        scale = 1.0;
    }
    if (coefficients.size() > 1 && width > kTiny) {
        // A scale of 0 has no meaning: no correction rather than a division by zero.
        if (scale == 0.0)
            return 1.0;
        // With coefficients {1, 2}, ratio 7, offset 1, width 3 and scale 10, the argument is 2,
        // the polynomial 5 and the result 0.5.
        return Horner(coefficients, (ratio - offset) / width) / scale;
    }
    return 1.0;
}

double CPHIBinaryFile::EvaluateLogLogPolynomial(const std::vector<double>& coefficients, double x)
{
    if (coefficients.size() > 1 && x > kTiny)
        return std::pow(10.0, Horner(coefficients, std::log10(x)));
    return 1.0;
}

bool CPHIBinaryFile::FitLogLogPolynomial(int degree, const std::vector<double>& x, const std::vector<double>& y,
                                         std::vector<double>& coefficients)
{
    coefficients.clear();
    const int m = degree + 1;
    const std::size_t n = x.size();
    // A polynomial of degree d has d + 1 unknowns and needs at least that many points.
    if (n < 2 || y.size() != n || m < 2 || m > 20 || n < static_cast<std::size_t>(m))
        return false;
    try {
        std::vector<std::vector<double>> columns(static_cast<std::size_t>(m), std::vector<double>(n));
        std::vector<double> rhs(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The negated comparisons also reject NaN, and keep log10 away from zero and negative
            // numbers.
            if (!(x[i] > kTiny) || !(y[i] > kTiny))
                return false;
            const double l = std::log10(x[i]);
            double power = 1.0;
            for (int k = 0; k < m; ++k) {
                // Column k holds the k-th power of log10(x): for x = 100 and degree 2 the row is
                // 1, 2, 4.
                columns[static_cast<std::size_t>(k)][i] = power;
                power *= l;
            }
            rhs[i] = std::log10(y[i]);
        }
        std::vector<const double*> pointers;
        for (const auto& column : columns)
            pointers.push_back(column.data());
        CSVDecom svd(static_cast<int>(n), m);
        std::vector<double> solution(static_cast<std::size_t>(m), 0.0);
        // A solution that does not succeed (or gives values that are not
        // finite) leaves the coefficients at zero.
        const bool solved = svd.DecomposeColumns(pointers, 0) &&
                            svd.Solve(rhs.data(), static_cast<int>(n), solution.data()) &&
                            std::all_of(solution.begin(), solution.end(), [](double c) { return std::isfinite(c); });
        if (!solved)
            std::fill(solution.begin(), solution.end(), 0.0);
        // True is returned even when the solution failed; the zero coefficients then evaluate to
        // 10^0 = 1.
        coefficients = solution;
        return true;
    } catch (const std::exception&) {
        coefficients.clear();
        return false;
    }
}

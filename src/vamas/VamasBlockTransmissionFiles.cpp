// Transmission definition files: the positioned readers of the numbered text
// formats, the coefficient pair and the NPL response function, and the
// loading of the two files a read updates the transmission from.
#include "vamas/VamasBlock.h"

#include "platform/StringUtil.h"
#include "numerics/ProcessingFormulas.h"
#include "vamas/VamasTextStream.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <stdexcept>

namespace {

// Upper bounds on the counts a file may announce; both are checked before a vector is sized from
// the count.
constexpr int kMaxCoefficients = 34;
constexpr int kMaxTableSize = 32000;

// White-space separated numbers over the lines of a reader.
class CNumberTokens {
public:
    // Reads nothing yet and keeps only a reference, so the reader must outlive the tokens.
    explicit CNumberTokens(CVamasTextReader& in) : m_in(in) {}

    // The next token; raises CVamasStreamError at the end of the input.
    std::string Next()
    {
        // The stored line starts out empty, so the first call fetches one. Blank lines send the
        // loop round again until a token is found.
        for (;;) {
            while (m_at < m_line.size() && IsBlank(m_line[m_at]))
                ++m_at;
            if (m_at < m_line.size())
                break;
            m_line = m_in.ReadLine();
            m_at = 0;
        }
        // m_at is left just behind the token, so the next call goes on in the same line: "12 3.5"
        // yields "12" and then "3.5".
        const std::size_t begin = m_at;
        while (m_at < m_line.size() && !IsBlank(m_line[m_at]))
            ++m_at;
        return m_line.substr(begin, m_at - begin);
    }

    // A token that does not parse is used up all the same; a second call looks at the one after
    // it.
    bool NextDouble(double& value) { return qx::ParseDouble(Next(), value); }
    bool NextInt(int& value) { return qx::ParseInt(Next(), value); }

private:
    // The carriage return counts as blank, so one left at the end of a line does not stick to the
    // last number.
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

    CVamasTextReader& m_in;
    std::string m_line;
    std::size_t m_at = 0;
};

// "%d" / "%lg" at the start of a line, after white space.
bool LeadingInt(const std::string& line, int& value)
{
    return qx::ParseIntPrefix(line, value);
}

bool LeadingDouble(const std::string& line, double& value)
{
    return qx::ParseDoublePrefix(line, value);
}

// A count of coefficients within 1 .. 34, then one coefficient a line.
bool ReadCoefficients(CVamasTextReader& in, int m, std::vector<double>& c)
{
    // Checked before the vector is sized, which also keeps a negative count from turning into a
    // huge size.
    if (m < 1 || m > kMaxCoefficients)
        return false;
    c.assign(static_cast<std::size_t>(m), 0.0);
    // An unreadable line gives false with c partly filled, so callers drop it. An early end of the
    // input is not caught here but passes on as the reader's exception.
    for (double& value : c) {
        if (!LeadingDouble(in.ReadLine(), value))
            return false;
    }
    return true;
}

// Sets every point of the transmission variable's current array to
// value(E) at the point's energy; false when the block has no such array.
template <typename Value>
bool SetTransmissionPoints(CVamasBlock& block, Value value)
{
    const int t = block.GetTransmissionVariableIndex();
    if (t < 0 || t >= static_cast<int>(block.m_ordinates.size()) || !block.m_ordinates[static_cast<std::size_t>(t)])
        return false;
    OrdinateArray& current = *block.m_ordinates[static_cast<std::size_t>(t)];
    const double start = block.GetDisplayAbscissaStart();
    const double step = block.GetDisplayAbscissaStep();
    // The smaller of array length and point count, so neither is overrun. A negative count is
    // raised to 0 first, as the cast would make it enormous.
    const std::size_t points =
        std::min(current.size(), static_cast<std::size_t>(std::max(block.GetPointsPerOrdinate(), 0)));
    // Each energy is computed from the index instead of being summed up, so rounding does not
    // build up: start 100 and step 0.5 give 102 at point 4.
    for (std::size_t i = 0; i < points; ++i)
        current[i] = value(start + static_cast<double>(i) * step);
    return true;
}

}  // namespace

int CVamasBlock::ReadTransmissionTable(CVamasTextReader& in)
{
    // The whole table is read before the block is touched, so a bad or short table returns 0 and
    // leaves the old transmission in place.
    const int t = m_transmission_index;
    if (t < 0 || t >= static_cast<int>(m_ordinates.size()) || !m_ordinates[t] || m_points_per_ordinate <= 2)
        return 0;
    CNumberTokens tokens(in);
    int n = 0;
    // The count comes first, then that many pairs of energy and value, which may be spread over
    // lines in whatever way.
    if (!tokens.NextInt(n) || n < 3 || n > kMaxTableSize)
        return 0;
    std::vector<double> energies(static_cast<std::size_t>(n)), values(static_cast<std::size_t>(n));
    // Only the pairs are covered: a table that breaks off returns 0, while an input ending before
    // the count raises the stream error to the caller.
    try {
        for (int i = 0; i < n; ++i) {
            if (!tokens.NextDouble(energies[static_cast<std::size_t>(i)]) ||
                !tokens.NextDouble(values[static_cast<std::size_t>(i)]))
                return 0;
        }
    } catch (const CVamasStreamError&) {
        return 0;
    }
    SetTransmissionPoints(*this, [&](double e) {
        return InterpolateTransmissionTable(energies.data(), values.data(), n, e);
    });
    SetCorrespondingVariable(t, "Transmission", kUnitsDimensionless);
    SetModified(true);
    return 1;
}

int CVamasBlock::ReadPhiCoefficients(CVamasTextReader& in, double& a, double& b)
{
    CNumberTokens tokens(in);
    double first = 0.0, second = 0.0;
    // The caller's a and b are assigned only once both numbers have parsed, so a failed read
    // leaves them alone.
    if (!tokens.NextDouble(first) || !tokens.NextDouble(second))
        return 0;
    a = first;
    b = second;
    return SetPhiTransmission(a, b);
}

int CVamasBlock::ReadLogPolynomialCoefficients(CVamasTextReader& in)
{
    int m = 0;
    // The second line is read only when the first does not begin with an integer, so one heading
    // line may stand before the count.
    if (!LeadingInt(in.ReadLine(), m) && !LeadingInt(in.ReadLine(), m))
        return 0;
    std::vector<double> c;
    if (!ReadCoefficients(in, m, c))
        return 0;
    return SetLogPolynomialTransmission(c.data(), m);
}

int CVamasBlock::ReadScaledPolynomialCoefficients(CVamasTextReader& in)
{
    int m = 0;
    double d = 0.0, a = 0.0, s = 0.0;
    // All four numbers must be found on one line. Values left by a failed first try do no harm,
    // since the second must set all four again.
    auto reads = [&](const std::string& line) {
        return CProcessingFormulas::ScanText(line, "%d %lg %lg %lg", {&m, &d, &a, &s}) == 4;
    };
    if (!reads(in.ReadLine()) && !reads(in.ReadLine()))
        return 0;
    std::vector<double> c;
    if (!ReadCoefficients(in, m, c))
        return 0;
    return SetScaledPolynomialTransmission(c.data(), m, d, a, s);
}

int CVamasBlock::ReadNPLResponseFunction(CVamasTextReader& in)
{
    // In the order of the arguments of SetNPLTransmission. The search below only moves forward, so
    // the file must list the parameters in this order too.
    static const char* const kNames[9] = {"a0", "a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4"};
    const std::string identifier = qx::ToLower("VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4");
    std::string line = qx::ToLower(in.ReadLine());
    // This search has no end test of its own: a file without the text runs out of lines, and
    // ReadLine's exception ends the loop. Both sides are lower case, so case does not matter.
    while (line.find(identifier) == std::string::npos)
        line = qx::ToLower(in.ReadLine());
    // Parameters are looked for only from the end marker on, so similar text inside the experiment
    // is not taken for one.
    while (line.find("end of experiment") == std::string::npos)
        line = qx::ToLower(in.ReadLine());
    double p[9] = {};
    for (int k = 0; k < 9; ++k) {
        const std::string name = std::string("response function parameter ") + kNames[k];
        // The line at hand is tested before another is read, so the line that ended the previous
        // search is not skipped.
        while (line.find(name) == std::string::npos)
            line = qx::ToLower(in.ReadLine());
        if (CProcessingFormulas::ScanText(line, " " + name + " %lg ", {&p[k]}) != 1)
            return 0;
    }
    return SetNPLTransmission(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}

namespace {

// Runs `read` over the lines of the file; 0 for an empty path, a file that
// cannot be opened and any error while reading.
template <typename Reader>
int ReadTransmissionFile(const std::string& path, Reader read)
{
    if (path.empty())
        return 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    try {
        CVamasTextReader in(file);
        // The readers above let an early end of the input escape as an exception; here it becomes
        // the plain 0 that callers test.
        return read(in);
    } catch (...) {
        return 0;
    }
}

}  // namespace

int CVamasBlock::LoadNPLTransmission(const std::string& path)
{
    return ReadTransmissionFile(path, [this](CVamasTextReader& in) { return ReadNPLResponseFunction(in); });
}

int CVamasBlock::LoadOmicronTransmission(const std::string& path, double& a, double& b)
{
    return ReadTransmissionFile(path, [&](CVamasTextReader& in) { return ReadPhiCoefficients(in, a, b); });
}

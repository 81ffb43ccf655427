// Transmission definition files: the positioned readers of the numbered text
// formats, the coefficient pair and the NPL response function; the loading
// of the two files a read updates the transmission from, and of a file the
// user names (the numbered text formats, a VAMAS file's coefficient tables,
// the NPL response function, the SPECS ".trf" strings); and the coefficient
// tables of a VAMAS experiment comment.
#include "quant/blocks/BlockTransmission.h"

#include "platform/Reporter.h"
#include "platform/StringUtil.h"
#include "numerics/ProcessingFormulas.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTextStream.h"
#include "vamas/VendorTransmission.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <stdexcept>

namespace {

constexpr int kMaxCoefficients = 34;
constexpr int kMaxTableSize = 32000;
constexpr int kMaxLinesBeforeType = 101;

// White-space separated numbers over the lines of a reader.
class CNumberTokens {
public:
    explicit CNumberTokens(CVamasTextReader& in) : m_in(in) {}

    // The next token; raises CVamasStreamError at the end of the input.
    std::string Next()
    {
        for (;;) {
            while (m_at < m_line.size() && IsBlank(m_line[m_at]))
                ++m_at;
            if (m_at < m_line.size())
                break;
            m_line = m_in.ReadLine();
            m_at = 0;
        }
        const std::size_t begin = m_at;
        while (m_at < m_line.size() && !IsBlank(m_line[m_at]))
            ++m_at;
        return m_line.substr(begin, m_at - begin);
    }

    bool NextDouble(double& value) { return qx::ParseDouble(Next(), value); }
    bool NextInt(int& value) { return qx::ParseInt(Next(), value); }

private:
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
    if (m < 1 || m > kMaxCoefficients)
        return false;
    c.assign(static_cast<std::size_t>(m), 0.0);
    for (double& value : c) {
        if (!LeadingDouble(in.ReadLine(), value))
            return false;
    }
    return true;
}

// m coefficient lines from lines[first...]; FALSE when one is missing or
// does not read.
bool CoefficientLines(const std::vector<std::string>& lines, std::size_t first, int m, std::vector<double>& c)
{
    c.assign(static_cast<std::size_t>(m), 0.0);
    for (int i = 0; i < m; ++i) {
        const std::size_t at = first + static_cast<std::size_t>(i);
        if (at >= lines.size() || !LeadingDouble(lines[at], c[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

// The text of a block comment line that follows its TRF label and one more
// character; FALSE when no line holds the label.
bool TrfString(const std::vector<std::string>& comments, const char* label, std::string& text)
{
    for (const std::string& line : comments) {
        const std::size_t at = line.find(label);
        if (at == std::string::npos)
            continue;
        const std::size_t from = at + 13;
        text = from < line.size() ? line.substr(from) : std::string();
        return true;
    }
    return false;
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
    const std::size_t points =
        std::min(current.size(), static_cast<std::size_t>(std::max(block.GetPointsPerOrdinate(), 0)));
    for (std::size_t i = 0; i < points; ++i)
        current[i] = value(start + static_cast<double>(i) * step);
    return true;
}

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
        return read(in);
    } catch (...) {
        return 0;
    }
}

}  // namespace

int ReadTransmissionTable(CVamasBlock& block, CVamasTextReader& in)
{
    const int t = block.m_transmission_index;
    if (t < 0 || t >= static_cast<int>(block.m_ordinates.size()) || !block.m_ordinates[t] ||
        block.m_points_per_ordinate <= 2)
        return 0;
    CNumberTokens tokens(in);
    int n = 0;
    if (!tokens.NextInt(n) || n < 3 || n > kMaxTableSize)
        return 0;
    std::vector<double> energies(static_cast<std::size_t>(n)), values(static_cast<std::size_t>(n));
    try {
        for (int i = 0; i < n; ++i) {
            if (!tokens.NextDouble(energies[static_cast<std::size_t>(i)]) ||
                !tokens.NextDouble(values[static_cast<std::size_t>(i)]))
                return 0;
        }
    } catch (const CVamasStreamError&) {
        return 0;
    }
    SetTransmissionPoints(block, [&](double e) {
        return InterpolateTransmissionTable(energies.data(), values.data(), n, e);
    });
    block.SetCorrespondingVariable(t, "Transmission", kUnitsDimensionless);
    block.SetModified(true);
    return 1;
}

int ReadPhiCoefficients(CVamasBlock& block, CVamasTextReader& in, double& a, double& b)
{
    CNumberTokens tokens(in);
    double first = 0.0, second = 0.0;
    if (!tokens.NextDouble(first) || !tokens.NextDouble(second))
        return 0;
    a = first;
    b = second;
    return SetPhiTransmission(block, a, b);
}

int ReadLogPolynomialCoefficients(CVamasBlock& block, CVamasTextReader& in)
{
    int m = 0;
    if (!LeadingInt(in.ReadLine(), m) && !LeadingInt(in.ReadLine(), m))
        return 0;
    std::vector<double> c;
    if (!ReadCoefficients(in, m, c))
        return 0;
    return SetLogPolynomialTransmission(block, c.data(), m);
}

int ReadScaledPolynomialCoefficients(CVamasBlock& block, CVamasTextReader& in)
{
    int m = 0;
    double d = 0.0, a = 0.0, s = 0.0;
    auto reads = [&](const std::string& line) {
        return CProcessingFormulas::ScanText(line, "%d %lg %lg %lg", {&m, &d, &a, &s}) == 4;
    };
    if (!reads(in.ReadLine()) && !reads(in.ReadLine()))
        return 0;
    std::vector<double> c;
    if (!ReadCoefficients(in, m, c))
        return 0;
    return SetScaledPolynomialTransmission(block, c.data(), m, d, a, s);
}

int ReadNPLResponseFunction(CVamasBlock& block, CVamasTextReader& in)
{
    static const char* const kNames[9] = {"a0", "a1", "a2", "a3", "a4", "b1", "b2", "b3", "b4"};
    const std::string identifier = qx::ToLower("VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4");
    std::string line = qx::ToLower(in.ReadLine());
    while (line.find(identifier) == std::string::npos)
        line = qx::ToLower(in.ReadLine());
    while (line.find("end of experiment") == std::string::npos)
        line = qx::ToLower(in.ReadLine());
    double p[9] = {};
    for (int k = 0; k < 9; ++k) {
        const std::string name = std::string("response function parameter ") + kNames[k];
        while (line.find(name) == std::string::npos)
            line = qx::ToLower(in.ReadLine());
        if (CProcessingFormulas::ScanText(line, " " + name + " %lg ", {&p[k]}) != 1)
            return 0;
    }
    return SetNPLTransmission(block, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}

int LoadNPLTransmission(CVamasBlock& block, const std::string& path)
{
    return ReadTransmissionFile(path, [&block](CVamasTextReader& in) { return ReadNPLResponseFunction(block, in); });
}

int LoadOmicronTransmission(CVamasBlock& block, const std::string& path, double& a, double& b)
{
    return ReadTransmissionFile(path, [&](CVamasTextReader& in) { return ReadPhiCoefficients(block, in, a, b); });
}

namespace {

// The response-function fallback of LoadTransmissionFunction: every failure
// is told through `reporter` and gives 0.
int LoadResponseFunctionFile(CVamasBlock& block, const std::string& path, qx::IReporter& reporter)
{
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw CVamasStreamError("cannot open");
        CVamasTextReader in(file);
        if (ReadNPLResponseFunction(block, in) == 0)
            throw CVamasStreamError("format");
        return 1;
    } catch (const CVamasStreamError&) {
        reporter.Warn("File : Input format error");
    } catch (const std::exception&) {
        reporter.Warn("System : Standard library error");
    } catch (...) {
        reporter.Warn("System : Unknown error");
    }
    return 0;
}

// A SPECS ".trf" file: the parameter set that the block's two TRF strings
// and pass energy select, evaluated at every point. Finding no set is not a
// failure; the values then stay as they were.
int LoadSpecsTransmission(CVamasBlock& block, const std::string& path, const std::string& first,
                          const std::string& second)
{
    const VendorTransmissionLoader loader = GetVendorTransmissionLoader();
    if (!loader)
        return 0;
    double pass = 0.0;
    block.GetAnalyserPassEnergy(pass);
    const std::optional<VendorTransmission> transmission = loader("SPECS", path, first, pass, second);
    if (transmission && SetTransmissionPoints(block, *transmission))
        block.SetModified(true);
    return 1;
}

}  // namespace

int ApplyTransmissionTables(CVamasBlock& block, const std::vector<std::string>& lines)
{
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (lines[i].find("TC Coefficients") == std::string::npos || i + 2 >= count)
            continue;
        int kind = 0, m = 0;
        std::vector<double> c;
        if (!LeadingInt(lines[i + 1], kind) || kind != 3 || !LeadingInt(lines[i + 2], m) || m < 1 ||
            m > kMaxCoefficients || !CoefficientLines(lines, i + 3, m, c))
            return 0;
        AddTransmissionVariable(block, 1.0);
        return SetLogPolynomialTransmission(block, c.data(), m);
    }
    double pass = 0.0;
    block.GetAnalyserPassEnergy(pass);
    const std::string header = qx::Format("TF Coefficients for Pass Energy %lg", pass);
    int found = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        if (found == 0 && line.find("TF Coefficients for Pass Energy") != std::string::npos)
            found = 2;
        if (line.find(header) == std::string::npos || qx::TrimRight(line).size() != header.size() ||
            i + 2 >= count)
            continue;
        int kind = 0, m = 0;
        double d = 0.0, a = 0.0, s = 0.0;
        std::vector<double> c;
        if (!LeadingInt(lines[i + 1], kind) || kind != 4 ||
            CProcessingFormulas::ScanText(lines[i + 2], "%d %lg %lg %lg", {&m, &d, &a, &s}) != 4 || m < 1 ||
            m > kMaxCoefficients || !CoefficientLines(lines, i + 3, m, c))
            return 0;
        AddTransmissionVariable(block, 1.0);
        return SetScaledPolynomialTransmission(block, c.data(), m, d, a, s) ? 1 : 0;
    }
    return found;
}

int LoadTransmissionFromVamas(CVamasBlock& block, const std::string& path)
{
    if (path.empty())
        return 0;
    std::vector<std::string> lines;
    int read = 0;
    {
        CVamasFile file;
        read = file.Read(path, 1);  // the header alone: no blocks, no progress bar
        if (read != 0)
            file.GetExperiment().GetCommentLines(lines);
    }
    return read != 0 ? ApplyTransmissionTables(block, lines) : 0;
}

int LoadTransmissionFunction(CVamasBlock& block, const std::string& path, qx::IReporter& reporter)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : qx::ToLower(name.substr(dot));
    block.UpdateTransmissionVariableIndex();

    if (extension == ".trf") {
        std::string first, second;
        if (!TrfString(block.m_comment_lines, "TRF STRING1:", first) ||
            !TrfString(block.m_comment_lines, "TRF STRING2:", second)) {
            reporter.Warn("VAMAS file does not contain Transmission Strings");
            return 0;
        }
        return LoadSpecsTransmission(block, path, first, second);
    }
    if (extension == ".vms") {
        const int result = LoadTransmissionFromVamas(block, path);
        return result != 0 ? result : LoadResponseFunctionFile(block, path, reporter);
    }
    if (path.empty())
        return 0;
    try {
        std::ifstream file(path, std::ios::binary);
        if (file) {
            CVamasTextReader in(file);
            int type = 0;
            bool typed = false;
            for (int line = 0; line < kMaxLinesBeforeType && !typed; ++line)
                typed = LeadingInt(in.ReadLine(), type);
            int result = 0;
            if (typed) {
                switch (type) {
                case 1: result = ReadTransmissionTable(block, in); break;
                case 2: { double a = 0.0, b = 0.0; result = ReadPhiCoefficients(block, in, a, b); break; }
                case 3: result = ReadLogPolynomialCoefficients(block, in); break;
                case 4: result = ReadScaledPolynomialCoefficients(block, in); break;
                default: break;
                }
            }
            if (result != 0)
                return 1;
        }
    } catch (const CVamasStreamError&) {
        // Falls back to the response-function reader below.
    } catch (const std::exception&) {
        reporter.Warn("System : Standard library error");
        return 0;
    }
    // Mended: a file that cannot be opened is no longer reported as loaded;
    // it fails in the response-function reader like any unreadable file.
    return LoadResponseFunctionFile(block, path, reporter);
}

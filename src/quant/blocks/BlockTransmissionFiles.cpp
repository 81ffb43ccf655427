// Loading a transmission function from a file the user names (the numbered
// text formats, a VAMAS file's coefficient tables, the NPL response
// function, the SPECS ".trf" strings), and the coefficient tables of a VAMAS
// experiment comment. The positioned readers of each format are the record's.
#include "quant/blocks/BlockTransmission.h"

#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "numerics/ProcessingFormulas.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTextStream.h"
#include "vamas/VendorTransmission.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

constexpr int kMaxCoefficients = 34;
constexpr int kMaxLinesBeforeType = 101;

// "%d" / "%lg" at the start of a line, after white space.
bool LeadingInt(const std::string& line, int& value)
{
    return qx::ParseIntPrefix(line, value);
}

bool LeadingDouble(const std::string& line, double& value)
{
    return qx::ParseDoublePrefix(line, value);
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

void Tell(const char* text)
{
    qx::Desktop().Message(text);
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

// The response-function fallback of LoadTransmissionFunction: every failure
// is told in a message box and gives 0.
int LoadResponseFunctionFile(CVamasBlock& block, const std::string& path)
{
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw CVamasStreamError("cannot open");
        CVamasTextReader in(file);
        if (block.ReadNPLResponseFunction(in) == 0)
            throw CVamasStreamError("format");
        return 1;
    } catch (const CVamasStreamError&) {
        Tell("File : Input format error");
    } catch (const std::exception&) {
        Tell("System : Standard library error");
    } catch (...) {
        Tell("System : Unknown error");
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
        block.AddTransmissionVariable(1.0);
        return block.SetLogPolynomialTransmission(c.data(), m);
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
        block.AddTransmissionVariable(1.0);
        return block.SetScaledPolynomialTransmission(c.data(), m, d, a, s) ? 1 : 0;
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

int LoadTransmissionFunction(CVamasBlock& block, const std::string& path)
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
            Tell("VAMAS file does not contain Transmission Strings");
            return 0;
        }
        return LoadSpecsTransmission(block, path, first, second);
    }
    if (extension == ".vms") {
        const int result = LoadTransmissionFromVamas(block, path);
        return result != 0 ? result : LoadResponseFunctionFile(block, path);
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
                case 1: result = block.ReadTransmissionTable(in); break;
                case 2: { double a = 0.0, b = 0.0; result = block.ReadPhiCoefficients(in, a, b); break; }
                case 3: result = block.ReadLogPolynomialCoefficients(in); break;
                case 4: result = block.ReadScaledPolynomialCoefficients(in); break;
                default: break;
                }
            }
            if (result != 0)
                return 1;
        }
    } catch (const CVamasStreamError&) {
        // Falls back to the response-function reader below.
    } catch (const std::exception&) {
        Tell("System : Standard library error");
        return 0;
    }
    // Mended: a file that cannot be opened is no longer reported as loaded;
    // it fails in the response-function reader like any unreadable file.
    return LoadResponseFunctionFile(block, path);
}

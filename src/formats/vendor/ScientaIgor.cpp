/*
 * Finds a transmission function in a text parameter file by lens mode, pass energy and a further
 * match text, and evaluates it at a kinetic energy. One header search over lower-cased lines
 * serves both the yes-or-no query and the reading, which then takes the function line right below
 * the header. The function type and its coefficients stay in the object for the evaluation, so a
 * set has to be read first. A failed reading leaves the type at -1, which evaluates to 1.0.
 */
#include "formats/vendor/ScientaIgor.h"
#include "processing/ProcessingArrays.h"

#include "app/ApplicationLinks.h"
#include "platform/StringUtil.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <fstream>

using processing_arrays::kTiny;

namespace {

constexpr std::size_t kParameterLineMax = 2047;

// Lines of at most kParameterLineMax characters ended by a line feed; a longer line
// stops the reader as the end of the file does.
class CParameterLines {
public:
    explicit CParameterLines(const std::string& path) : m_file(path, std::ios::binary) {}

    bool IsOpen() const { return m_file.is_open(); }

    // The next line, lower-cased; false at the end or on an over-long line.
    bool Next(std::string& line)
    {
        line.clear();
        if (m_stopped)
            return false;
        std::streambuf* buffer = m_file.rdbuf();
        for (;;) {
            const int c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                // Text that runs up to the end of the file without a line feed still counts as a
                // line; the flag makes the next call return false.
                m_stopped = true;
                if (line.empty())
                    return false;
                break;
            }
            if (c == '\n')
                break;
            // 2047 characters followed by a line feed pass; a 2048th character ends the reading
            // for good, so headers further down are not found.
            if (line.size() == kParameterLineMax) {
                m_stopped = true;
                return false;
            }
            line.push_back(static_cast<char>(c));
        }
        line = qx::ToLower(line);
        return true;
    }

private:
    std::ifstream m_file;
    bool m_stopped = false;
};

// The help path with "trf" for its last three characters; none without an
// application or with a help path of three characters or fewer.
std::optional<std::string> DefaultIgorParameterFile()
{
    const std::string help = GetAppHelpPath();
    if (help.size() <= 3)
        return std::nullopt;
    return help.substr(0, help.size() - 3) + "trf";
}

// "pe" and the pass energy truncated towards zero.
std::string IgorPassEnergyText(double passEnergy)
{
    double whole = std::trunc(passEnergy);
    // NaN does not equal itself and becomes 0; the clamp below keeps the cast to int defined for
    // huge values. 20.7 gives "pe20".
    if (!(whole == whole))
        whole = 0.0;
    whole = std::fmax(static_cast<double>(INT_MIN), std::fmin(static_cast<double>(INT_MAX), whole));
    return qx::Format("pe%d", static_cast<int>(whole));
}

bool HeaderHas(const std::string& line, const std::string& text)
{
    return line.find(text) != std::string::npos;
}

// Reads lines up to the first that holds every match text and the
// pass-energy text or "pe*"; false when none does.
// "pe" and the whole pass energy as a word of its own: "pe1" stands
// neither for "pe10" nor inside "type1".
bool HeaderHasPassEnergy(const std::string& line, const std::string& pass)
{
    // The search goes on when an occurrence is part of a longer word: in "type1 pe1" the "pe1"
    // inside "type1" is passed over and the second one matches.
    for (std::size_t at = line.find(pass); at != std::string::npos; at = line.find(pass, at + 1)) {
        const std::size_t next = at + pass.size();
        const bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(line[at - 1]));
        const bool ends = next == line.size() || !std::isdigit(static_cast<unsigned char>(line[next]));
        if (starts && ends)
            return true;
    }
    return false;
}

// Leaves `lines` just below the matching header, where ReadTransmissionParameters expects the
// function line. The match texts must be in lower case, as Next lower-cases what it reads; an
// empty text matches every line.
bool FindParameterHeader(CParameterLines& lines, const std::string& match1, const std::string& pass, const std::string& match2)
{
    std::string line;
    while (lines.Next(line)) {
        if (HeaderHas(line, match1) && (HeaderHasPassEnergy(line, pass) || HeaderHas(line, "pe*")) && HeaderHas(line, match2))
            return true;
    }
    return false;
}

}  // namespace

CScientaIgor::CScientaIgor(qx::IReporter& reporter, CSlitQuestion* slit) : m_reporter(reporter), m_slit(slit) {}
CScientaIgor::~CScientaIgor() = default;

void CScientaIgor::ReadTransmissionParameters(std::string /*analyser*/, std::string match1, double passEnergy,
                                              std::string match2, std::optional<std::string> path)
{
    // Cleared first, so that an early return leaves no earlier set in force.
    m_transmission_found = 0;
    m_function_type = -1;
    if (!path)
        path = DefaultIgorParameterFile();
    if (!path)
        return;
    CParameterLines lines(*path);
    if (!lines.IsOpen())
        return;
    if (!FindParameterHeader(lines, qx::ToLower(match1), IgorPassEnergyText(passEnergy), qx::ToLower(match2)))
        return;

    std::string line;
    int type = 0;
    // The type is read alone first, since the number of coefficients to scan for depends on it.
    if (!lines.Next(line) || qx::Scan(line.c_str(), "functiontype %d ", &type) != 1)
        return;
    double* c = m_trans_coef;
    const char* text = line.c_str();
    bool read = false;
    switch (type) {
    case 1:
        read = qx::Scan(text, "functiontype %d %lg %lg %lg %lg ", &type, &c[0], &c[1], &c[2], &c[3]) == 5;
        break;
    case 2:
    case 3:
        read = qx::Scan(text, "functiontype %d %lg %lg %lg %lg %lg ", &type, &c[0], &c[1], &c[2], &c[3], &c[4]) == 6;
        break;
    case 4:
        // The fourth number goes to c[4], the factor that the evaluation of type 4 applies; c[3]
        // is left as it was.
        read = qx::Scan(text, "functiontype %d %lg %lg %lg %lg ", &type, &c[0], &c[1], &c[2], &c[4]) == 5;
        break;
    case 5:
    case 7:
    case 8:
        read = qx::Scan(text, "functiontype %d %lg %lg ", &type, &c[0], &c[1]) == 3;
        break;
    case 6: {
        static const char* const kFormats[9] = {
            "response function parameter a0 %lg ", "response function parameter a1 %lg ",
            "response function parameter a2 %lg ", "response function parameter a3 %lg ",
            "response function parameter a4 %lg ", "response function parameter b1 %lg ",
            "response function parameter b2 %lg ", "response function parameter b3 %lg ",
            "response function parameter b4 %lg "};
        // Target k belongs to format k: a0 to a4, then b1 to b4, so b1 lands in m_response_b[0].
        double* const targets[9] = {&m_response_a[0], &m_response_a[1], &m_response_a[2],
                                    &m_response_a[3], &m_response_a[4], &m_response_b[0],
                                    &m_response_b[1], &m_response_b[2], &m_response_b[3]};
        // Every line is read even after one fails.
        read = true;
        for (int k = 0; k < 9; ++k) {
            if (!lines.Next(line))
                return;
            if (qx::Scan(qx::Trim(line).c_str(), kFormats[k], targets[k]) != 1)
                read = false;
        }
        break;
    }
    default:
        break;
    }
    // Coefficients may be partly overwritten by now, but with the type still at -1 they are not
    // used.
    if (!read)
        return;
    m_function_type = type;
    m_transmission_found = 1;
}

namespace {

// The function's value, or 1.0 where it is not finite (types with roots,
// logarithms or powers of the energy at or below zero).
double FiniteTransmission(double value)
{
    return std::isfinite(value) ? value : 1.0;
}

}  // namespace

double CScientaIgor::EvaluateTransmission(double kineticEnergy, double passEnergy) const
{
    return FiniteTransmission(EvaluateTransmissionFunction(kineticEnergy, passEnergy));
}

double CScientaIgor::EvaluateTransmissionFunction(double kineticEnergy, double passEnergy) const
{
    const double e = kineticEnergy;
    const double p = passEnergy;
    const bool has_pass = p > kTiny;
    const double r = has_pass ? e / p : 0.0;
    const double* c = m_trans_coef;
    switch (m_function_type) {
    case 1: {
        // A cubic in thousands of the energy: 500 gives x = 0.5.
        const double x = e / 1000.0;
        return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
    }
    case 2:
    case 3: {
        // An energy of 300 gives d = 2.
        const double d = std::sqrt(1200.0 / e);
        const double y = ((c[3] * d + c[2]) * d + c[1]) * d + c[0];
        return m_function_type == 2 ? y * c[4] : y;
    }
    case 4: {
        // An energy of 1000 at pass energy 50 gives 20, inside the range; 10 at 50 gives 0.2,
        // outside it, and the result is 1.0.
        const double rho = has_pass ? r : e;
        if (rho >= 0.4 && rho <= 40.0)
            return (c[0] * rho + c[1] / rho + c[2] / std::sqrt(rho)) * c[4];
        return 1.0;
    }
    case 5:
        return has_pass ? c[0] * std::pow(r, c[1]) : 1.0;
    case 6: {
        const double* a = m_response_a;
        const double* b = m_response_b;
        const double d = (e - 1000.0) / 1000.0;
        const double denominator = (((b[3] * d + b[2]) * d + b[1]) * d + b[0]) * d + 1.0;
        // Written as a negation so that a NaN denominator also ends in 1.0. At an energy of 1000,
        // d is 0 and the result is a[0].
        if (!(denominator > kTiny))
            return 1.0;
        return ((((a[4] * d + a[3]) * d + a[2]) * d + a[1]) * d + a[0]) / denominator;
    }
    case 7:
        // The exponent itself grows with r, unlike that of type 5.
        return has_pass ? (c[0] * p) * std::pow(r, c[1] * r) : 1.0;
    case 8:
        return has_pass ? c[0] * std::pow(e, c[1]) : 1.0;
    default:
        return 1.0;
    }
}

int CScientaIgor::HasTransmissionFunction(std::string /*analyser*/, std::string lensMode, double passEnergy) const
{
    const std::optional<std::string> path = DefaultIgorParameterFile();
    if (!path)
        return 0;
    CParameterLines lines(*path);
    if (!lines.IsOpen())
        return 0;
    // The empty second text leaves the slit out of the search. The function line is not read, so a
    // 1 speaks for the header alone.
    return FindParameterHeader(lines, qx::ToLower(lensMode), IgorPassEnergyText(passEnergy), std::string()) ? 1 : 0;
}

// Conversion-string options of the column converter, and the line
// delimiter shared by the text readers.
#include "formats/standard/NistSTDFiles.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/ASCIIColumnsFile.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Where an option is given: its first occurrence, counted only at position
// 1 or later; npos otherwise.
std::size_t FindOption(const std::string& conversion, const char* option)
{
    const std::size_t at = conversion.find(option);
    return at != std::string::npos && at > 0 ? at : std::string::npos;
}

// The value behind an option: the rest of the string, leading white space removed.
std::string OptionValue(const std::string& conversion, std::size_t at, const char* option)
{
    // The value is not cut at the next option: for "a.tsf -dwell 100 -cps" the option "-dwell"
    // yields "100 -cps". Callers therefore read only its beginning.
    return qx::TrimLeft(std::string_view(conversion).substr(at + std::char_traits<char>::length(option)));
}

bool ReadInt(const std::string& value, int& out)
{
    return qx::Scan(value.c_str(), " %d ", &out) == 1;
}

}  // namespace

// Defaults come first, then the options in the order of the tests below, not in the order typed. A
// later test overrides an earlier one: with both "-aes" and "-nexafs" the label ends as "Kinetic
// Energy". Members without a default here, such as m_skip_lines, keep their value when their
// option is absent. The result is false only for a bad "-expand".
bool CNistSTDFiles::ReadColumnOptions(const std::string& conversion, CVamasExp& header)
{
    m_source_label = "Al";
    m_source_energy = 1486.6;
    m_abscissa_label = "Binding Energy";
    m_number_of_scans = 1;
    m_dwell_time = 1.0;
    m_counts_per_second = 0;
    m_technique = kTechniqueXPS;
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    header.AddCommentLine("Conversion string = " + conversion);

    // Starts at the full length; GivenOption then lowers it to the earliest option found, which is
    // where the path part ends.
    m_path_end = conversion.size();
    auto given = [&](const char* option, std::string* value) { return GivenOption(conversion, option, value); };
    std::string value;
    // The result of ApplyAnode is ignored, so an unknown anode leaves the Al defaults in force.
    if (given("-anode", &value))
        ApplyAnode(value);
    if (given("-energy", &value) && (qx::StartsWith(value, "KE") || qx::StartsWith(value, "ke")))
        m_abscissa_label = "Kinetic Energy";
    if (given("-cps", nullptr))
        m_counts_per_second = 1;
    if (given("-sims", nullptr))
        m_technique = kTechniqueSIMS;
    if (given("-nexafs", nullptr)) {
        m_abscissa_label = "Photon Energy";
        m_technique = kTechniqueAESDir;
    }
    if (given("-aes", nullptr)) {
        m_abscissa_label = "Kinetic Energy";
        m_technique = kTechniqueAESDir;
    }
    // Tested after "-anode", so the zero energy and the "EELS" label replace whatever that option
    // chose.
    if (given("-eels", nullptr)) {
        m_abscissa_label = "Kinetic Energy";
        m_source_energy = 0.0;
        m_source_label = "EELS";
        m_technique = kTechniqueAESDir;
    }
    if (given("-uvvis", nullptr)) {
        m_abscissa_label = "Wavelength";
        m_abscissa_units = kUnitsNm;
        m_technique = kTechniqueAESDir;
    }
    // The reverse flag takes effect in ReadTsfBlock, and only for data whose abscissa rises.
    if (given("-ftir", nullptr)) {
        m_abscissa_label = "Wave Number";
        m_abscissa_units = kUnitsDimensionless;
        m_source_label = "FTIR";
        m_source_energy = 0.0;
        m_technique = kTechniqueXPS;
        m_reverse_abscissa = 1;
    }
    if (given("-raman", nullptr)) {
        m_abscissa_label = "Raman Shift (1/cm)";
        m_abscissa_units = kUnitsDimensionless;
        m_source_energy = 0.0;
        m_technique = kTechniqueXPS;
        m_source_label = "Raman";
    }
    if (given("-nmr", nullptr)) {
        m_abscissa_label = "Chemical Shift (ppm)";
        m_abscissa_units = kUnitsDimensionless;
        m_source_energy = 0.0;
        m_technique = kTechniqueAESDir;
        m_source_label = "NMR";
    }
    // The reset comes first and the data set variable and comment are set again after it; in the
    // other order the reset would act on them. A "-iss" tested below still replaces the technique,
    // while m_dsims stays 1.
    if (given("-dsims", nullptr)) {
        header.ResetForProfile(header);
        header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
        // The conversion string stays the first comment line of the profile header.
        header.AddCommentLine("Conversion string = " + conversion);
        m_technique = kTechniqueSIMS;
        m_dsims = 1;
    }
    if (given("-iss", nullptr))
        m_technique = kTechniqueISS;
    int number = 0;
    // Dividing by 1000.0 keeps the fraction: 100 becomes 0.1. Zero, negative or unreadable values
    // leave the default of 1.0.
    if (given("-dwell", &value) && ReadInt(value, number) && number > 0)
        m_dwell_time = number / 1000.0;
    if (given("-expand", &value)) {
        double factor = 0.0;
        // The range is tested as a negated "inside" condition, so a NaN is refused too. A factor
        // of 1 is refused, 50 is accepted. On failure the options below are not read.
        if (qx::Scan(value.c_str(), " %lg ", &factor) != 1 || !(factor > 1.0 && factor <= 50.0))
            return false;
        m_expand_factor = factor;
    }
    if (given("-sweeps", &value) && ReadInt(value, number) && number > 0)
        m_number_of_scans = number;
    if (given("-skip", &value) && ReadInt(value, number) && number > 0)
        m_skip_lines = number;
    // Only the first word is kept, in lower case because FindStart compares it with lower-cased
    // lines. An empty word means no search.
    if (given("-findstr", &value))
        m_find_string = qx::ToLower(value.substr(0, value.find(' ')));
    if (given("-header", &value) && ReadInt(value, number) && number > 0)
        m_header_lines = number;
    return true;
}

// Besides answering whether the option is present, this lowers m_path_end, even if the value later
// proves unusable. In "c:/d/a.dat -cps -dwell 100" the options start at 11 and 16, so m_path_end
// becomes 11. Pass a null value for options that are plain switches.
bool CNistSTDFiles::GivenOption(const std::string& conversion, const char* option, std::string* value)
{
    const std::size_t at = FindOption(conversion, option);
    if (at == std::string::npos)
        return false;
    m_path_end = std::min(m_path_end, at);
    if (value != nullptr)
        *value = OptionValue(conversion, at, option);
    return true;
}

bool CNistSTDFiles::ApplyAnode(const std::string& value)
{
    const std::string word = qx::ToLower(value);
    // "heii" must be tested before "hei", since the shorter word is also a prefix of the longer
    // one. An unknown word changes no member.
    if (qx::StartsWith(word, "mg")) {
        m_source_label = "Mg";
        m_source_energy = 1253.6;
    } else if (qx::StartsWith(word, "heii") || qx::StartsWith(word, "he ii")) {
        m_source_label = "He II";
        m_source_energy = 40.8;
    } else if (qx::StartsWith(word, "hei") || qx::StartsWith(word, "he i")) {
        m_source_label = "He I";
        m_source_energy = 21.21;
    } else if (qx::StartsWith(word, "sync")) {
        m_source_label = "Sync";
        m_source_energy = -1.0;
    } else {
        return false;
    }
    return true;
}

// Cuts the string at the extension if that lies behind at least one character of the file name,
// otherwise at path_end, then appends ".vms". With ".dat", "c:/d/a.dat -cps" becomes "c:/d/a.vms";
// "c:/d/b -cps" with path_end 7 becomes "c:/d/b.vms".
std::string CNistSTDFiles::OutputName(const std::string& conversion, std::string_view extension, std::size_t path_end,
                                      bool last)
{
    // The extension is sought without regard to case; the position found is applied to the
    // original string, so lower-casing must not change the length.
    const std::string lower = qx::ToLower(conversion);
    // Only the path part is examined, so a slash inside an option cannot shift the start of the
    // name.
    const std::size_t name = qx::NameStart(std::string_view(conversion).substr(0, std::min(path_end, conversion.size())));
    const std::size_t at = last ? lower.rfind(extension) : lower.find(extension, name);
    std::string out = conversion;
    if (at != std::string::npos && at > name)
        out.resize(at);
    else if (path_end < conversion.size())
        out.resize(path_end);
    return qx::TrimRight(out) + ".vms";
}

char CNistSTDFiles::ChooseLineDelimiter(std::string_view text)
{
    return CASCIIColumnsFile::ProbeDelimiter(text, kMaxLine);
}

bool CNistSTDFiles::ReadWholeFile(const std::string& path, std::string& text)
{
    text.clear();
    // Binary mode keeps the line ends as they are in the file, which ChooseLineDelimiter needs to
    // see.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // The input stream is tested, not the buffer: copying an empty file sets the fail bit of the
    // buffer only, so an empty file counts as read.
    if (in.bad())
        return false;
    text = std::move(buffer).str();
    return true;
}

/*
 * Cuts option texts and colon values out of lines and paths, builds output paths, words failure
 * messages and matches photon energies to source labels. The functions keep no state and work on
 * what the caller passes in. The two that report a failure return 0, so a converter can return
 * their result as its own.
 */
#include "formats/lab/LabText.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "platform/StringUtil.h"
#include "vamas/ConversionOutputs.h"

#include <algorithm>
#include <cmath>

namespace lab {

bool ColonValue(const std::string& line, std::string& value)
{
    const std::string trimmed = qx::TrimRight(line);
    const std::size_t colon = trimmed.find(':');
    // On false `value` keeps what it held, so a caller's default survives a line without a colon.
    if (colon == std::string::npos || colon == 0)
        return false;
    value = trimmed.substr(colon + 1);
    return true;
}

std::string VmsBeside(const std::string& path)
{
    // "run.mtl" has its dot at 3 = 7 - 4 and gives "run.vms"; "run.12" has none there and gives
    // "run.12.vms".
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && path.size() >= 4 && dot == path.size() - 4 && dot > qx::NameStart(path))
        return path.substr(0, dot) + ".vms";
    return path + ".vms";
}

std::size_t OptionAt(const std::string& text, const char* option)
{
    // A match inside a name is passed over and the search goes on one character later.
    for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1))
        if (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'))
            return at;
    return std::string::npos;
}

std::string OptionValue(const std::string& text, std::size_t at, const char* option)
{
    return qx::TrimLeft(std::string_view(text).substr(at + std::char_traits<char>::length(option)));
}

bool KineticEnergyOption(const std::string& text, std::size_t& end)
{
    const std::size_t at = OptionAt(text, "-energy");
    if (at == std::string::npos)
        return false;
    // The minimum keeps the earliest option as the end of the file name, whatever order the
    // options stand in; it is lowered even when the value is not "KE".
    end = std::min(end, at);
    const std::string value = OptionValue(text, at, "-energy");
    return qx::StartsWith(value, "KE") || qx::StartsWith(value, "ke");
}

int NothingWritten(qx::IReporter& reporter, const std::string& reason)
{
    reporter.Warn(reason + ", so no VAMAS file was written");
    return 0;
}

int TellFailure(qx::IReporter& reporter, const std::string& selected, const std::string& file,
                const std::string& reason)
{
    const std::string name = qx::FileNamePart(file);
    const std::string text =
        (name.empty() || name == qx::FileNamePart(selected) ? reason : name + ", " + reason) + ", so no VAMAS file was written";
    TellConversionFailure(reporter, selected, text);
    return 0;
}

const char* SourceLabelNear(double energy)
{
    static const struct {
        double energy;
        const char* label;
    } kSources[] = {{1486.6, "Al"}, {1253.6, "Mg"}, {21.21, "He I"}, {40.8, "He II"}, {2984.2, "Ag"}, {5946, "Cr"}};
    for (const auto& s : kSources)
        if (std::fabs(s.energy - energy) < 2.0)
            return s.label;
    return nullptr;
}

void PhotonSource(double energy, std::string& label, double& source_energy)
{
    // `own` keeps the measured magnitude: 1487 gives "Al" at 1487, while 22 gives "He I" at 21.21
    // and 1000 gives "Sync" at 1000.
    static const struct {
        double energy;
        const char* label;
        bool own;
    } kLines[] = {{1486.6, "Al", true}, {1253.6, "Mg", true}, {21.21, "He I", false}, {40.8, "He II", false},
                  {2984.2, "Ag", false}};
    const double magnitude = std::fabs(energy);
    for (const auto& line : kLines)
        if (std::fabs(line.energy - magnitude) < 2.0) {
            label = line.label;
            source_energy = line.own ? magnitude : line.energy;
            return;
        }
    label = "Sync";
    source_energy = magnitude;
}

}  // namespace lab

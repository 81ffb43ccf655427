// Transmission files beside the help file, named by the block's pass energy
// (the text and VAMAS files of a settings folder) or by the instrument and
// the lens mode the block's comment names.
#include "quant/blocks/BlockTransmission.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace {

// The folder stem: the help path without "hlp", ending in the dot; empty
// for a help path that does not end in ".hlp" (or none).
std::string HelpStem(const std::string& help)
{
    if (help.size() < 4 || qx::ToLower(help.substr(help.size() - 4)) != ".hlp")
        return std::string();
    return help.substr(0, help.size() - 3);
}

// A file-name text from file content: the characters that a path gives a
// meaning to become '_'.
std::string ValidName(std::string text)
{
    CVamasBlock::MakeValidFileName(text);
    return text;
}

// The pass energy taken down to an integer; 0 when it is not a finite number.
int PassEnergyNumber(const CVamasBlock& block)
{
    double pass = 0.0;
    block.GetAnalyserPassEnergy(pass);
    const double f = std::floor(pass);
    if (!std::isfinite(f))
        return 0;
    return static_cast<int>(std::clamp(f, -2147483648.0, 2147483647.0));
}

// The path of a lens-mode transmission file "TF_<instrument>[_<lens>].vms"
// in the help folder's `folder`; empty without a help stem. `lens_optional`
// drops the "_<lens>" part when the block names no lens mode.
std::string LensModeFilePath(const CVamasBlock& block, const char* folder, const std::string& instrument,
                             bool lens_optional, const std::string& help_path)
{
    const std::string stem = HelpStem(help_path);
    if (stem.empty())
        return std::string();
    std::string lens;
    GetLensModeName(block, lens);
    lens = ValidName(lens);
    std::string name = "TF_" + ValidName(instrument);
    if (!lens_optional || !lens.empty())
        name += "_" + lens;
    return stem + folder + name + ".vms";
}

}  // namespace

void GetFileNameBesideHelp(std::string& path, const std::string& name, const std::string& suffix,
                           const std::string& help_path)
{
    const std::string stem = HelpStem(help_path);
    path = stem.empty() ? std::string() : stem + suffix + "/" + name;
}

void GetTransmissionFileName(const CVamasBlock& block, std::string& path, std::string& name, const std::string& suffix,
                             const std::string& help_path)
{
    const bool default_file = name == "default file";
    name.clear();
    path.clear();
    const std::string stem = HelpStem(help_path);
    if (stem.empty())
        return;
    name = default_file ? std::string("TF_Default.txt") : qx::Format("TF%d.txt", PassEnergyNumber(block));
    path = stem + suffix + "/" + name;
}

void GetPHITransmissionFileName(const CVamasBlock& block, std::string& path, std::string& name,
                                const std::string& help_path)
{
    name.clear();
    path.clear();
    const std::string stem = HelpStem(help_path);
    if (stem.empty())
        return;
    name = qx::Format("TF%d.vms", PassEnergyNumber(block));
    path = stem + "PHI/" + name;
}

void GetPHILensModeTransmissionFileName(const CVamasBlock& block, std::string& path, const std::string& instrument,
                                        const std::string& help_path)
{
    path = LensModeFilePath(block, "PHI/", instrument, true, help_path);
}

void GetTHTTransmissionFileName(const CVamasBlock& block, std::string& path, const std::string& instrument,
                                const std::string& help_path)
{
    path = LensModeFilePath(block, "THT/", instrument, false, help_path);
}

void GetLensModeName(const CVamasBlock& block, std::string& text)
{
    static const std::string kLabel = "LENS_MODE_NAME :";
    text.clear();
    for (const std::string& line : block.m_comment_lines) {
        const std::size_t at = line.find(kLabel);
        if (at == std::string::npos)
            continue;
        const std::string rest = qx::TrimLeft(line.substr(at + kLabel.size()));
        const std::size_t colon = rest.find(':');
        if (colon == std::string::npos)
            continue;
        std::string mode = qx::TrimRight(rest.substr(0, colon));
        mode.erase(std::remove_if(mode.begin(), mode.end(), [](char c) { return c == ' ' || c == '\t'; }),
                   mode.end());
        text = mode;
        return;
    }
    for (const char* prefix : {"Standard Electrostatic", "Standard"}) {
        for (const std::string& line : block.m_comment_lines) {
            if (line.rfind(prefix, 0) == 0) {
                text = prefix;
                return;
            }
        }
    }
}

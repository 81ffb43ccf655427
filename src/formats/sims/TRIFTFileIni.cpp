// ToF INI list files: the ".ini" of settings beside the ".lst" of 24-bit
// records, which the list reader (TRIFTFileList.cpp) reads with those
// settings.
#include "formats/sims/EventStream.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/ListFileFormat.h"
#include "formats/sims/TRIFTFile.h"

#include "platform/StringUtil.h"
#include "settings/ImportSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// The path before the last '.' of its file name; empty when there is none
// (or it begins the name).
std::string IniStem(const std::string& path)
{
    // The '|' shows whether an extension was replaced: "run.ini" becomes "run|" and, without its
    // last character, "run"; a plain "run" also becomes "run|", which equals path + "|" and so
    // gives the empty string.
    const std::string with = CTRIFTFile::ReplaceExtension(path, "|");
    return with == path + "|" ? std::string() : with.substr(0, with.size() - 1);
}

}  // namespace

// A key that is missing, or whose number does not scan, leaves its member as it was, so settings
// the object already holds stay in force. A line is handled under the first key found in it and is
// not tried against the later ones.
void CTRIFTFile::ReadIniSettings(CEventStream& in)
{
    std::string line;
    while (in.ReadLine(line, kMaxLine)) {
        int i = 0;
        double v = 0.0;
        if (line.find("Map resolution=") != std::string::npos) {
            if (qx::Scan(line.c_str(), "Map resolution= %d", &i) == 1)
                m_raster_code = i;
        } else if (line.find("Cycles per point=") != std::string::npos) {
            if (qx::Scan(line.c_str(), "Cycles per point= %d", &i) == 1)
                m_cycles_per_point = i;
        } else if (line.find("Frames=") != std::string::npos) {
            if (qx::Scan(line.c_str(), "Frames= %d", &i) == 1)
                m_frames = i;
        } else if (line.find("Number of cycles=") != std::string::npos) {
            // Scanned as a double so that a count written as 1e6 is read whole; %d would stop
            // after the 1.
            if (qx::Scan(line.c_str(), "Number of cycles= %lg", &v) == 1)
                m_number_of_cycles = sims::TruncToInt(v);
        } else if (line.find("Cycle period us=") != std::string::npos) {
            if (qx::Scan(line.c_str(), "Cycle period us= %d", &i) == 1)
                m_cycle_period_us = i;
        } else if (line.find("Comment=") != std::string::npos) {
            m_comment = qx::Trim(std::string_view(line).substr(line.find('=') + 1));
        } else if (line.find("Time unit ns=") != std::string::npos) {
            if (qx::Scan(line.c_str(), "Time unit ns= %lg", &v) == 1 && v > 1e-200) {
                const CImportSettings* settings = GetImportSettings();
                const double dead_ns = settings != nullptr ? settings->m_kore_tof_dead_time : 20.0;
                // Rounded up so that the bins cover the whole dead time: 20 ns at 0.3 ns per bin
                // is 66.7 and gives 67 bins. The test on v above keeps the divisor from being zero
                // or negative.
                m_dead_time_bins = std::max(0, sims::TruncToInt(std::ceil(dead_ns / v)));
            }
        }
    }
}

// On entry path names the ".ini"; after success it holds whatever RunListEntry left in list, and
// after a failure here it is not assigned.
int CTRIFTFile::ConvertIni(std::string& path)
{
    if (path.empty())
        return 0;
    // An ".ini" that does not open fails without a word: the caller names it.
    CEventStream ini;
    if (!ini.Open(path))
        return 0;
    const std::string stem = IniStem(path);
    if (stem.empty()) {
        m_reporter.Warn("Failed to identify lst file from ini file");
        return 0;
    }
    // The settings must be in the members before RunListEntry starts the reader, which takes the
    // raster code, cycles per point, comment and dead time from them.
    ReadIniSettings(ini);
    std::string list = stem + ".lst";
    const std::string list_path = list;
    if (!RunListEntry(
            list, ".vms",
            [&](CEventStream& in, const std::string& out) { return ReadListSumSpectrum(sims::kIniList, in, out, list_path); },
            path))
        return 0;
    path = list;
    return 1;
}

// Here path names the list, and the ".ini" is looked for beside it. If that does not open, the
// operation still runs with the settings the object holds, and RasterSide refuses those that
// cannot place an ion.
int CTRIFTFile::RunIniOperation(std::string& path, const char* suffix, const EventReader& reader)
{
    if (path.empty())
        return 0;
    const std::string stem = IniStem(path);
    if (stem.empty()) {
        m_reporter.Warn("Failed to identify ini file from lst file");
        return 0;
    }
    CEventStream ini;
    if (ini.Open(stem + ".ini"))
        ReadIniSettings(ini);
    return RunListEntry(path, suffix, reader);
}

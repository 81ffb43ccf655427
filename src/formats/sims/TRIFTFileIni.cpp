// ToF INI list files: an ".ini" of settings beside a ".lst" of 24-bit
// big-endian records (0 a cycle marker, 1..0xFFFEFF a time bin, higher
// values skipped), read through a detector dead-time filter.
#include "formats/sims/EventStream.h"
#include "formats/sims/KoreRasterInfo.h"
#include "formats/sims/LayerWalk.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/RasterWalk.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertPaths.h"
#include "images/ImageZoneMap.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "settings/ImportSettings.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/VamasExp.h"

#include <cmath>

namespace {

constexpr std::uint32_t kIniSkipped = 0xFFFF00;
constexpr const char* kIniCyclesLabel = "KORE LIST FILE Number of cycles";
constexpr const char* kIniCyclesPerLayerLabel = "KORE PROFILE FILE cycles per layer";

// One pass over the records: markers reset the dead-time reference; an
// event is taken when it follows the previous one (of any outcome) by more
// than `dead` bins, compared as unsigned differences.
template <class Marker, class Event>
void DecodeIni(CEventStream& in, int dead, Marker&& marker, Event&& event)
{
    const std::uint32_t d = static_cast<std::uint32_t>(dead);
    std::uint32_t previous = static_cast<std::uint32_t>(-static_cast<std::int64_t>(dead));
    in.ForEachRecord(3, [&](const unsigned char* p) {
        const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        if (v == 0) {
            previous = static_cast<std::uint32_t>(-static_cast<std::int64_t>(dead));
            marker();
            return;
        }
        if (v >= kIniSkipped)
            return;
        const bool accepted = v - previous > d;
        previous = v;
        if (accepted)
            event(v);
    });
}

// The path before the last '.' of its file name; empty when there is none
// (or it begins the name).
std::string IniStem(const std::string& path)
{
    const std::string with = CTRIFTFile::ReplaceExtension(path, "|");
    return with == path + "|" ? std::string() : with.substr(0, with.size() - 1);
}

}  // namespace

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
                m_dead_time_bins = std::max(0, sims::TruncToInt(std::ceil(dead_ns / v)));
            }
        }
    }
}

void CTRIFTFile::InitIniBlock(CVamasBlock& block) const
{
    InitWideBlock(block);
    block.SetAbscissaUnits(kUnitsDimensionless);
    if (!m_comment.empty())
        block.AddCommentLine(m_comment);
}

int CTRIFTFile::ConvertIni(std::string& path)
{
    if (path.empty())
        return 0;
    CEventStream ini;
    if (!ini.Open(path)) {
        qx::Desktop().Message("Cannot open file : " + path);
        return 0;
    }
    const std::string stem = IniStem(path);
    if (stem.empty()) {
        qx::Desktop().Message("Failed to identify lst file from ini file");
        return 0;
    }
    ReadIniSettings(ini);
    std::string list = stem + ".lst";
    const std::string list_path = list;
    if (!RunListEntry(list, ".vms", [&](CEventStream& in, const std::string& out) {
            return ReadIniSumSpectrum(in, out, list_path);
        }))
        return 0;
    path = list;
    return 1;
}

int CTRIFTFile::RunIniOperation(std::string& path, const char* suffix, const EventReader& reader)
{
    if (path.empty())
        return 0;
    const std::string stem = IniStem(path);
    if (stem.empty()) {
        qx::Desktop().Message("Failed to identify ini file from lst file");
        return 0;
    }
    CEventStream ini;
    if (ini.Open(stem + ".ini"))
        ReadIniSettings(ini);
    return RunListEntry(path, suffix, reader);
}

int CTRIFTFile::IniRegionsToImages(std::string& path, const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunIniOperation(path, "_image.vms", [&](CEventStream& in, const std::string& out) {
        return ReadIniRegionImages(in, out, list, *source);
    });
}

int CTRIFTFile::IniToLutSpectra(std::string& path)
{
    const std::string list = path;
    return RunIniOperation(path, "_LUTSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadIniLutSpectra(in, out, list);
    });
}

int CTRIFTFile::IniToProfile(std::string& path, const CVamasBlock* source, int cycles_per_layer, double)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunIniOperation(path, "_profile.vms", [&](CEventStream& in, const std::string& out) {
        return ReadIniProfile(in, out, list, *source, cycles_per_layer);
    });
}

int CTRIFTFile::IniToLayerSpectra(std::string& path, const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    const std::string list = path;
    return RunIniOperation(path, "_LayerSpectra.vms", [&](CEventStream& in, const std::string& out) {
        return ReadIniLayerSpectra(in, out, list, *source);
    });
}

int CTRIFTFile::IniFirstPass(CEventStream& in)
{
    const std::uint64_t start = in.Tell();
    if (!ResetCountsBuffer())
        return -1;
    DecodeIni(in, m_dead_time_bins, [] {}, [&](std::uint32_t v) {
        if (v < static_cast<std::uint32_t>(kTimeBins))
            AddCount(v, 1.0);
    });
    if (!in.Seek(start))
        return -1;
    return CountTimeBins();
}

int CTRIFTFile::ReadIniSumSpectrum(CEventStream& in, const std::string& output, const std::string& list)
{
    CVamasExp header;
    sims::InitListHeader(header, kIniTag, list);
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitIniBlock(block);
    if (!ResetCountsBuffer())
        return 0;
    double cycles = 0.0;
    DecodeIni(in, m_dead_time_bins, [&] { cycles += 1.0; }, [&](std::uint32_t v) {
        if (v < static_cast<std::uint32_t>(kTimeBins))
            AddCount(v, 1.0);
    });
    block.SetAdditionalParameter(kIniCyclesLabel, kUnitsDimensionless, cycles);
    const int bins = CountTimeBins();
    if (bins > 0) {
        double* data = sims::ZeroedData(block, bins);
        if (data == nullptr)
            return 0;
        std::copy(m_counts_buffer.begin(), m_counts_buffer.begin() + bins, data);
    }
    AutoCalibrateToFMass(block);
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

int CTRIFTFile::ReadIniRegionImages(CEventStream& in, const std::string& output, const std::string& list,
                                    const CVamasBlock& source)
{
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty() || regions.empty())
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kIniTag, list);
    header.SetExperimentMode(2);  // MAPSV
    header.SetScanMode(2);        // MAPPING
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    int side = 0, height = 0;
    // A cycles-per-point of 0 cannot step the raster: refused.
    if (!CKoreRasterInfo().GetRasterSize(m_raster_code, side, height) || side < 4 || m_cycles_per_point == 0)
        return 0;
    const std::vector<double*> images = sims::ZeroedDataAll(blocks, static_cast<long long>(side) * side);
    if (images.empty())
        return 0;
    for (CVamasBlock& block : blocks) {
        InitIniFields(block);
        block.SetImageDimensions(side, side);
    }
    CRasterWalk walk(m_raster_code, side, m_cycles_per_point);
    bool ok = true;
    DecodeIni(in, m_dead_time_bins, [&] { ok = walk.Marker() && ok; }, [&](std::uint32_t v) {
        const double t = v;
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start <= t && t <= regions[i].end)
                images[i][walk.Pixel()] += 1.0;
    });
    if (!ok)
        return 0;
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

int CTRIFTFile::ReadIniLutSpectra(CEventStream& in, const std::string& output, const std::string& list)
{
    const CImageZoneMap& raster = CImageZoneMap::Instance();
    const int entries = CountLutEntries();
    if (output.empty() || list.empty() || entries <= 0)
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kIniTag, list);
    int side = 0, height = 0;
    if (!CKoreRasterInfo().GetRasterSize(m_raster_code, side, height) || side != raster.m_width ||
        side != raster.m_height || side < 4 || m_cycles_per_point == 0)
        return 0;
    const int bins = IniFirstPass(in);
    if (bins < 0)
        return 0;
    std::vector<CVamasBlock> blocks = sims::LutBlocks(entries);
    for (CVamasBlock& block : blocks)
        InitIniFields(block);
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
    if (spectra.empty())
        return 0;
    const long long pixels = std::min<long long>(static_cast<long long>(side) * side,
                                                 static_cast<long long>(raster.m_labels.size()));
    const int* lut = raster.m_labels.data();
    CRasterWalk walk(m_raster_code, side, m_cycles_per_point);
    bool ok = true;
    DecodeIni(in, m_dead_time_bins, [&] { ok = walk.Marker() && ok; }, [&](std::uint32_t v) {
        if (walk.Pixel() >= pixels || v < 1 || v >= static_cast<std::uint32_t>(bins))
            return;
        const int e = lut[walk.Pixel()];
        if (e >= 0 && e < entries)
            spectra[static_cast<std::size_t>(e)][v] += 1.0;
    });
    if (!ok)
        return 0;
    return CVamasExp::WriteFile(output, header, entries, blocks, -1);
}

int CTRIFTFile::ReadIniProfile(CEventStream& in, const std::string& output, const std::string& list,
                               const CVamasBlock& source, int cycles_per_layer)
{
    double cycles_value = 0.0;
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    if (output.empty() || list.empty() || !sims::FindParameter(source, kIniCyclesLabel, cycles_value) ||
        regions.empty() || cycles_per_layer < 1)
        return 0;
    // Layers of one millisecond: the cycles per second of the run over 1000,
    // in this order of double operations, so that a quotient just below an
    // integer is cut (125 us over 123,457 cycles gives 7 cycles, not 8).
    const int cycles = sims::TruncToInt(cycles_value);
    const double seconds = m_cycle_period_us * 0.000001 * cycles;
    int per_layer = 1, layers = 0;
    if (seconds > 1e-12) {
        per_layer = std::max(1, sims::TruncToInt((cycles / seconds) / 1000.0));
        layers = cycles / per_layer;
    }
    if (layers < 3)
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kIniTag, list);
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    for (CVamasBlock& block : blocks) {
        InitIniFields(block);
        sims::InitProfileBlock(block, "Time (ms)");
        block.SetAdditionalParameter(kIniCyclesPerLayerLabel, kUnitsDimensionless, per_layer);
    }
    const std::vector<double*> profiles = sims::ZeroedDataAll(blocks, layers);
    if (profiles.empty())
        return 0;
    CLayerWalk walk(per_layer);
    DecodeIni(in, m_dead_time_bins, [&] { walk.Marker(); }, [&](std::uint32_t v) {
        const long long layer = walk.Layer();
        if (layer < 0 || layer >= layers)
            return;
        const double t = v;
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start <= t && t <= regions[i].end)
                profiles[i][layer] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

int CTRIFTFile::ReadIniLayerSpectra(CEventStream& in, const std::string& output, const std::string& list,
                                    const CVamasBlock& source)
{
    const std::vector<sims::RegionWindow> regions = sims::RegionWindows(source);
    double per_layer_value = 0.0;
    if (output.empty() || list.empty() || regions.empty() ||
        !sims::FindParameter(source, kIniCyclesPerLayerLabel, per_layer_value) || !(per_layer_value > 0.0))
        return 0;
    // A value below 1 cannot divide the cycles into layers: refused.
    const int per_layer = sims::TruncToInt(per_layer_value);
    if (per_layer < 1)
        return 0;
    CVamasExp header;
    sims::InitListHeader(header, kIniTag, list);
    std::vector<CVamasBlock> blocks = sims::RegionBlocks(regions);
    const int bins = IniFirstPass(in);
    if (bins < 0)
        return 0;
    for (CVamasBlock& block : blocks) {
        InitIniFields(block);
    }
    const std::vector<double*> spectra = sims::ZeroedDataAll(blocks, bins);
    if (spectra.empty())
        return 0;
    CLayerWalk walk(per_layer);
    DecodeIni(in, m_dead_time_bins, [&] { walk.Marker(); }, [&](std::uint32_t v) {
        if (v < 1 || v >= static_cast<std::uint32_t>(bins))
            return;
        const double layer = static_cast<double>(walk.Layer());
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].start < layer && layer < regions[i].end)
                spectra[i][v] += 1.0;
    });
    return CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1);
}

void CTRIFTFile::InitIniFields(CVamasBlock& block) const
{
    block.SetAbscissaUnits(kUnitsDimensionless);
    if (!m_comment.empty())
        block.AddCommentLine(m_comment);
}

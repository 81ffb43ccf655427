// One run of the SIMS fuzz target, shared by the libFuzzer program and the
// seed regression test of test_formats_sims. The input is taken as an
// IonToF ".grd" list, a ToF SIMS ".lst" list and an INI list (converted and put through
// the four list-file operations on a 4 x 4 look-up raster) and as ToF
// spectrum text, single ToF spectra, Hiden, Cameca and Atomika text, SPC spectra and an SAI
// ".xtspc" event list. Every block written holds as many values per variable as
// it says; nothing is written beside the scratch files.
#pragma once

#include "FuzzScratch.h"

#include "formats/sims/CamecaASCIIFile.h"
#include "formats/sims/EventStream.h"
#include "formats/sims/HiddenCSVFile.h"
#include "images/ImageZoneMap.h"
#include "formats/sims/TRIFTFile.h"
#include "formats/sims/VelkFile.h"
#include "formats/vendor/VendorText.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "FuzzReporter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ios>
#include <string>
#include <system_error>

namespace fuzzone {

inline bool SimsFileConsistent(const std::string& path)
{
    CVamasFile file;
    if (!file.Read(path, 0))
        return true;  // not written
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        const CVamasBlock* block = file.GetBlock(b);
        const int points = block->GetPointsPerOrdinate();
        for (int v = 0; v < block->GetNumberOfCorrespondingVariables() && points > 0; ++v) {
            int count = 0;
            const double* values = nullptr;
            if (block->GetOrdinateArray(v, count, values) == 0 || count != points)
                return false;
        }
    }
    std::remove(path.c_str());
    return true;
}

// Which of the operations run on one input.
enum class SimsReach {
    kAll,     // every one (the seed test)
    kChosen,  // the one the input's length names, so that an input costs one conversion
};
inline constexpr int kSimsOperations = 42;

inline bool RunSims(const std::uint8_t* data, std::size_t size, SimsReach reach = SimsReach::kAll)
{
    const int chosen = reach == SimsReach::kAll ? -1 : static_cast<int>(size % kSimsOperations);
    int operation = 0;
    // True when the next operation in order runs.
    const auto runs = [&] {
        const int k = operation++;
        return chosen < 0 || k == chosen;
    };
    // Time bins bounded by the input's size: a few bytes of events never
    // make spectra of millions of points to write and read back.
    CTRIFTFile::SetTimeBinLimit(static_cast<int>(std::min<std::size_t>(CTRIFTFile::kTimeBins, 16 * size + 1024)));
    struct RestoreLimit {
        ~RestoreLimit() { CTRIFTFile::SetTimeBinLimit(CTRIFTFile::kTimeBins); }
    } restore;
    CImageZoneMap& raster = CImageZoneMap::Instance();
    raster.m_width = raster.m_height = 4;
    raster.m_labels = {0, 1, 2, -1, 1, 1, 0, 2, 2, 0, 1, 1, -1, 2, 0, 0};
    CVamasBlock source;
    CTRIFTFile::InitWideBlock(source);
    CQuantRegion region;
    region.SetName("r");
    region.SetParameter(2, 0);
    region.SetParameter(3, 5e5);
    source.AddRegion(region);
    source.SetAdditionalParameter("IonToF LIST FILE Number of Scans", kUnitsDimensionless, 40);
    source.SetAdditionalParameter("KORE LIST FILE Number of cycles", kUnitsDimensionless, 40);
    source.SetAdditionalParameter("IonToF PROFILE FILE scans per layer", kUnitsDimensionless, 3);
    source.SetAdditionalParameter("KORE PROFILE FILE cycles per layer", kUnitsDimensionless, 3);
    CVamasExp map;
    map.SetNumberOfDiscreteX(4);
    map.SetNumberOfDiscreteY(4);
    bool ok = true;
    for (const char* ext : {".grd", ".lst"}) {
        const std::string list = FuzzScratchPath((std::string("list") + ext).c_str());
        if (!WriteFuzzInput(list, data, size)) {
            operation += ext[1] == 'g' ? 5 : 14;
            continue;
        }
        const std::string stem = list.substr(0, list.size() - 4);
        const bool grd = ext[1] == 'g';
        // Runs one conversion of the list and checks what it wrote.
        const auto convert = [&](const std::string& output, auto&& operate) {
            if (!runs())
                return;
            std::string path = list;
            operate(path);
            ok = SimsFileConsistent(stem + output) && ok;
        };
        convert(".vms", [&](std::string& path) {
            grd ? CTRIFTFile(FuzzReporter()).ConvertGrd(path) : CTRIFTFile(FuzzReporter()).ConvertLst(path);
        });
        convert("_image.vms", [&](std::string& path) {
            grd ? CTRIFTFile(FuzzReporter()).IonToFRegionsToImages(path, map, &source)
                : CTRIFTFile(FuzzReporter()).KoreRegionsToImages(path, &source);
        });
        convert("_LUTSpectra.vms", [&](std::string& path) {
            grd ? CTRIFTFile(FuzzReporter()).IonToFToLutSpectra(path)
                : CTRIFTFile(FuzzReporter()).KoreToLutSpectra(path);
        });
        convert("_profile.vms", [&](std::string& path) {
            grd ? CTRIFTFile(FuzzReporter()).IonToFToProfile(path, &source, 3)
                : CTRIFTFile(FuzzReporter()).KoreToProfile(path, &source, 3, 0.0);
        });
        convert("_LayerSpectra.vms", [&](std::string& path) {
            grd ? CTRIFTFile(FuzzReporter()).IonToFToLayerSpectra(path, &source)
                : CTRIFTFile(FuzzReporter()).KoreToLayerSpectra(path, &source);
        });
        if (!grd) {
            // The same bytes as a ToF ".dat" spectrum and as an XYT file.
            convert(".vms", [](std::string& path) { CTRIFTFile(FuzzReporter()).ConvertDat(path); });
            convert(".vms", [](std::string& path) { CTRIFTFile(FuzzReporter()).ConvertXyt(path); });
            convert("_image.vms",
                    [&](std::string& path) { CTRIFTFile(FuzzReporter()).XytRegionsToImages(path, &source, true); });
            convert("_LUTSpectra.vms", [](std::string& path) { CTRIFTFile(FuzzReporter()).XytToLutSpectra(path); });
            // The same bytes as the 24-bit records of an INI list, and as its settings.
            if (runs()) {
                const std::string ini = stem + ".ini";
                std::rename(list.c_str(), ini.c_str());
                CTRIFTFile settings(FuzzReporter());
                CEventStream in;
                if (in.Open(ini))
                    settings.ReadIniSettings(in);
                std::rename(ini.c_str(), list.c_str());
            }
            convert("_image.vms",
                    [&](std::string& path) { CTRIFTFile(FuzzReporter()).IniRegionsToImages(path, &source); });
            convert("_LUTSpectra.vms", [](std::string& path) { CTRIFTFile(FuzzReporter()).IniToLutSpectra(path); });
            convert("_profile.vms",
                    [&](std::string& path) { CTRIFTFile(FuzzReporter()).IniToProfile(path, &source, 3, 0.0); });
            convert("_LayerSpectra.vms",
                    [&](std::string& path) { CTRIFTFile(FuzzReporter()).IniToLayerSpectra(path, &source); });
        }
        std::remove(list.c_str());
    }
    raster.Forget();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string output = FuzzScratchPath("text.vms");
    // Runs one reading of the bytes into `output` and checks what it wrote.
    const auto read = [&](auto&& operate) {
        if (!runs())
            return;
        operate();
        ok = SimsFileConsistent(output) && ok;
    };
    for (int mode : {0, 2, 4}) {
        CTRIFTFile reader(FuzzReporter());
        read([&] {
            CVendorText in;
            in.SetText(text);
            reader.ReadTimeBinText(in, output, mode, 1.0);
        });
        read([&] {
            CVendorText in;
            in.SetText(text);
            reader.ReadMassText(in, output, mode);
        });
        read([&] { reader.ReadSpectrumTable(text, output, mode, 2.0); });
    }
    read([&] { CHiddenCSVFile(FuzzReporter()).ReadCSV(text, output); });
    read([&] { CCamecaASCIIFile(FuzzReporter()).ReadIMSProfile(text, output); });
    read([&] { CCamecaASCIIFile(FuzzReporter()).ReadAtomikaProfile(text, output); });
    read([&] { CCamecaASCIIFile(FuzzReporter()).ReadSectionedProfile(text, output); });
    for (auto single_read : {&CTRIFTFile::ReadPak, &CTRIFTFile::ReadSur, &CTRIFTFile::ReadLif, &CTRIFTFile::ReadPrn}) {
        read([&] {
            CTRIFTFile single(FuzzReporter());
            try {
                (single.*single_read)(text, output);
            } catch (const std::ios_base::failure&) {
                // a ".pak" point count that is not an integer: reported by the entry
            }
        });
    }
    CTRIFTFile spc(FuzzReporter());
    read([&] { spc.ReadSpcMap(data, size, output); });
    read([&] { spc.ReadSpcSpectrum(data, size, output); });
    read([&] { spc.ReadSpcTimeSpectrum(data, size, output); });
    if (runs()) {
        // One SPC file of a KGC set or a profile series.
        std::vector<CVamasBlock> blocks(1);
        if (spc.ReadSpcBlock(data, size, blocks, 0)) {
            int count = 0;
            const double* values = nullptr;
            const int points = blocks[0].GetPointsPerOrdinate();
            ok = blocks[0].GetOrdinateArray(0, count, values) != 0 && count == points && ok;
        }
    }
    if (runs()) {
        CVamasBlock velk;
        CVelkFile(FuzzReporter()).ReadBlock(text, velk);
    }
    if (runs()) {
        const std::string list = FuzzScratchPath("Depth1/Image1.xtspc");
        const std::string handle = FuzzScratchPath("list.xtp");
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(list).parent_path(), ec);
        if (WriteFuzzInput(list, data, size) && WriteFuzzInput(handle, data, 0)) {
            std::string path = handle;
            CTRIFTFile(FuzzReporter()).ConvertXtp(path);
            ok = SimsFileConsistent(path) && ok;
        }
        std::remove(list.c_str());
    }
    // Every operation counted: each input length names one of them.
    return ok && operation == kSimsOperations;
}

}  // namespace fuzzone

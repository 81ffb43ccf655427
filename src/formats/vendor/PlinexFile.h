// Plinex acquisition-software text files: dataset dumps (spectra, line
// scans and snapshots in one pass, maps in another), the older describe
// files of one spectrum, and library dumps turned into own library files.
// The definitions are split by topic: PlinexFile.cpp (shared helpers),
// PlinexFileDataset.cpp (dataset dumps), PlinexFileRegions.cpp (regions and
// components of a dump), PlinexFileImage.cpp (map images),
// PlinexFileDescribe.cpp (describe files), PlinexFileLibrary.cpp (library
// export).
#pragma once

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <cstddef>
#include <string>
#include <vector>

class CPlinexStream;

class CPlinexFile {
public:
    explicit CPlinexFile(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CPlinexFile() = default;

    // ".cal" dumps: "Position Index" first among the variables, no regions.
    void SetCalibrationMode();

    // Converts a dataset dump: mode 1 keeps spectra, line scans and
    // snapshots (x.vms), mode 2 maps (x_map.vms), mode 3 maps binned for SVD
    // (x_svd.vms). `count` gets the number of objects of the other kind.
    // 1 when a file was written; 0 otherwise, with the reason told (none
    // when nothing was kept and the other pass of a ".pzr" or ".cal" dump
    // has objects to convert).
    int ConvertDataset(const std::string& path, int mode, int& count);
    // 1 written, 2 no object kept, 0 failure (m_failure says why, empty
    // when the write failed).
    int ReadDatasetDump(CPlinexStream& in, const std::string& output, int mode, int& count);

    // One describe file into one block beside it; 1 when written.
    int ConvertDescribe(const std::string& path);
    // 0 with m_failure saying what was wrong and on which line when the
    // text does not read; 0 with it empty when the write failed.
    int ReadDescribeFile(CPlinexStream& in, const std::string& output);

    // A library dump into a library file of format 0, written only when the
    // whole dump reads; 1 on success.
    int ExportLibrary(const std::string& path, const std::string& output);
    // The library text of the dump; 0 (m_failure saying why) for a key that
    // does not read.
    int WriteLibraryEntries(CPlinexStream& in, std::string& library);

    // Linear interpolation in a table of ascending energies, extrapolated
    // from the end segments; 1.0 on a segment without width or for a table
    // of fewer than two pairs.
    static double InterpolateTransmission(const double* energies, const double* transmissions, int n, double energy);
    // Writes blocks 0 to count - 1; 1 on success.
    int WriteVamasFile(const std::string& path, const CVamasExp& header, int count, std::vector<CVamasBlock>& blocks);
    // Every block with regions and components: its component areas scaled so
    // that the components inside each region add up to the region's area.
    static bool ScaleComponentAreas(std::vector<CVamasBlock>& blocks, int count);

    // Entries 75 and 76 of a dump on `block`, with `energy` the source energy.
    void ReadRegions(CPlinexStream& in, CVamasBlock& block, double energy);
    void ReadComponents(CPlinexStream& in, CVamasBlock& block, double energy);

    // Image values of a map: where its list starts and how many it has.
    static bool LocateImageData(CPlinexStream& in, std::size_t& position, long long& count);
    // Reads the list again, summed into a (nx / e) x (ny / e) image.
    static bool ReadImageData(CPlinexStream& in, CVamasBlock& block, std::size_t position, long long count, int nx, int ny,
                              int e);
    static int ImageBinning(int nx, int ny, int mode);

    // Species and transition from an object name (entry 37, describe files).
    static void SetSpeciesFromName(CVamasBlock& block, const std::string& name);

    int m_calibration_mode = 0;
    int m_import_regions = 1;
    std::string m_vamas_file_name;
    std::string m_failure;  // what the last read failed on, and where
    std::string m_note;     // what a converted dump lost, and where

    static constexpr int kMaxBlocks = 9999;
    static constexpr std::size_t kMaxListValues = 1000000;
    static constexpr std::size_t kMaxTransmissionPairs = 9999;
    static constexpr long long kMaxImageValues = 49000000;
    // Images of fewer values are not binned.
    static constexpr long long kUnbinnedPixels = 2097152;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};

// PHI MultiPak files: the converter into VAMAS (spectra, profiles, angle
// sets, maps, images, line scans), the writer of one block as a MultiPak
// spectrum, and the wafer-site table export of MultiPak folders.
#pragma once

#include "formats/phi/MultiPakLayout.h"
#include "platform/Reporter.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasExp;
class CVamasFile;

class CPHIBinaryFile {
public:
    // It tells and asks the person through `reporter`.
    explicit CPHIBinaryFile(qx::IReporter& reporter);
    // `help_path`: the application's help file, beside which the PHI
    // settings folder (header configuration, transmission files) is found;
    // none with the constructor above.
    CPHIBinaryFile(qx::IReporter& reporter, std::string help_path);
    virtual ~CPHIBinaryFile();
    CPHIBinaryFile(const CPHIBinaryFile&) = delete;
    CPHIBinaryFile& operator=(const CPHIBinaryFile&) = delete;

    // --- Conversion entry (PHIBinaryFileConvert.cpp) ----------------------
    // Converts the MultiPak file named by `path` (options may follow it;
    // "-counts" keeps raw counts) into a VAMAS file beside it. 1 on success,
    // `path` then naming the VAMAS file; 0 on failure, nothing written.
    int ConvertMultiPak(std::string& path);
    // Reads the header configuration file of the PHI settings folder.
    void ReadHeaderConfiguration(const std::string& path);

    // --- Readers (PHIBinaryFileSpectra.cpp, ...Images.cpp, ...LineScan.cpp)
    // 1 when the file was read into `header` and `blocks`; 0 otherwise.
    int ReadMultiPak(const std::string& path, CVamasExp& header, std::vector<CVamasBlock>& blocks);
    int ReadMultiPakLineScan(const std::string& path, CVamasExp& header, std::vector<CVamasBlock>& blocks);

    // --- Writer (PHIBinaryFileWriter.cpp) ----------------------------------
    // Writes one block as a MultiPak spectrum file; true when written.
    bool WriteMultiPak(const std::string& path, const CVamasExp& header, const CVamasBlock& block);
    // The export of selected blocks: each block i to prefix + "%.4d.spe" of
    // i + 1. The number of files written.
    int ExportMultiPak(const std::string& prefix, const CVamasFile& file, const std::vector<int>& block_indices);

    // --- Wafer-site export (PHIBinaryFileWafer.cpp) ------------------------
    // Mode 1 to 4 for the chosen ".op1" to ".op4" file; true when done.
    bool ConvertOpDirectory(const std::string& path, int mode);
    // Converts the ".spe" files of one folder and lists the converted files.
    bool ConvertSpeFolder(const std::string& folder);

    // --- Reading helpers (PHIBinaryFileHelpers.cpp) ------------------------
    static int MakeSourceLabel(double energy, std::string& label);
    static int DefaultSourceEnergy(double& energy, std::string label);
    static void SplitRegionName(std::string name, std::string& species, std::string& transition);
    static int UpdateRegionNamesFromLibrary(std::string source, std::vector<std::string>& names,
                                            const std::vector<double>& first, const std::vector<double>& last,
                                            const std::vector<int>& atomic_numbers);

    // --- Transmission (PHIBinaryFileTransmission.cpp) ----------------------
    static bool ParseTFCParameters(double pass_energy, const std::string& line, std::vector<double>& coefficients,
                                   int& form, double& scale, double& offset, double& width);
    static double EvaluateTransmission(const std::vector<double>& coefficients, double ratio, int form, double scale,
                                       double offset, double width);
    static bool FitLogLogPolynomial(int degree, const std::vector<double>& x, const std::vector<double>& y,
                                    std::vector<double>& coefficients);
    static double EvaluateLogLogPolynomial(const std::vector<double>& coefficients, double x);

    std::vector<std::string> m_converted_files;
    std::vector<CVamasFile*> m_vamas_files;
    int m_header_config_loaded = 0;
    std::string m_config_sample_id;
    std::vector<std::string> m_config_values;
    int m_pos_filedesc = 0;
    int m_pos_acqfilename = 0;
    int m_pos_experimentid = 0;
    int m_pos_platenid = 0;
    int m_pos_platendesc = 0;
    int m_pos_sampleid = 0;
    int m_pos_sampledesc = 0;
    int m_use_spatialareadef = 0;
    int m_use_spatialareadesc = 0;
    int m_counts_option = 0;

private:
    // The most blocks a file may give, as a VAMAS file holds.
    static constexpr std::int64_t kMaxBlocks = 100000;
    std::string m_help_path;
    enum class EHeaderResult { kRead, kFailed, kCannotOpen };
    // Header (PHIBinaryFileHeader.cpp): loads the file, reads its text
    // header into `state` and the experiment comment; the line-scan reader
    // takes its own keyword set.
    EHeaderResult ReadHeader(const std::string& path, CMultiPakFileData& data, CVamasExp& header,
                             CMultiPakHeader& state, bool line_scan);
    bool ProcessHeaderLine(const std::string& raw, const std::string& line, CVamasExp& header,
                           CMultiPakHeader& state, bool line_scan);
    bool ReadRegionDefinition(const std::string& raw, CMultiPakHeader& state, bool line_scan);
    bool ReadTransmissionLine(const std::string& raw, CVamasExp& header, CMultiPakHeader& state);
    void StoreConfiguredValue(int position, const std::string& value);
    void FinishHeader(CVamasExp& header, const CMultiPakHeader& state, bool line_scan);
    // The header and the directory of a file; false, with the message where
    // one is due, when they cannot be read.
    bool LoadMultiPak(const std::string& path, CMultiPakFileData& data, CVamasExp& header, CMultiPakHeader& state,
                      std::vector<CMultiPakEntry>& entries, bool line_scan);
    // 1, the result of a file read to its end; a file cut short inside its
    // values says so to the conversion.
    static int ReadToTheEnd(const CMultiPakFileData& data);
    // 0, with `why` told to the conversion.
    static int Refuse(const std::string& why);
    // Sizes the block list; false for no block, and with a message for more
    // blocks than a VAMAS file holds.
    bool SizeBlocks(std::int64_t count, std::vector<CVamasBlock>& blocks);
    // Directory (PHIBinaryFileSpectra.cpp): records, trailer and skips; false
    // with the message shown when the directory or the data it declares does
    // not fit the file. `with_c` counts C values per set (line scans).
    bool ReadDirectory(CMultiPakFileData& data, const CMultiPakHeader& state, std::vector<CMultiPakEntry>& entries,
                       bool line_scan, bool& format_error);
    int ReadImageEntries(CMultiPakFileData& data, const CMultiPakHeader& state, const std::vector<CMultiPakEntry>& entries,
                         CVamasExp& header, std::vector<CVamasBlock>& blocks);
    // Sample identifier, comment lines and spatial areas of a spectrum or
    // image block, cycle `cycle` of `cycles`.
    void SetFirstPassIdentifier(CVamasBlock& block, const CMultiPakHeader& state, int cycle) const;
    static void AddHeaderComments(CVamasBlock& block, const CMultiPakHeader& state);
    void ApplySpatialAreas(CVamasBlock& block, const CMultiPakHeader& state, int cycle, int cycles) const;
    void SetLineScanIdentifier(CVamasBlock& block, const CMultiPakHeader& state) const;
    void ApplyLineScanAreas(CVamasBlock& block, const CMultiPakHeader& state, int cycle, int cycles) const;
    static void SetRegionFields(CVamasBlock& block, const CMultiPakHeader& state, int region, int block_index,
                                double start, double increment);
    static void Abscissa(const CMultiPakHeader& state, int region, double& start, double& increment);

    // Wafer-site tables (PHIBinaryFileWafer.cpp).
    std::string m_table_error;  // why the last table of an export could not be written
    void ClearVamasFiles();
    bool ExportSiteTable(const std::string& converted, const std::string& site);
    bool ExportFolderTable(const std::string& folder, const std::string& table_path, std::string* section);
    bool ExportMergedSiteTable(const std::string& folder, const std::string& table_path);

    qx::IReporter& m_reporter;  // tells and asks the person
};

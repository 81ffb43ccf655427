// One VAMAS file in memory: its path, experiment header, blocks
// held by value and the file-level items kept in the experiment comment
// (report specification, description, spatial areas, row labels, angle).
// Definitions: VamasFile.cpp (record), VamasFileRead.cpp and
// VamasFileWrite.cpp (VAMAS text), VamasFileQueries.cpp (block queries),
// VamasFileData.cpp (data access). The blocks' type is only declared here:
// sources that use a block include vamas/VamasBlock.h.
#pragma once

#include "vamas/VamasExp.h"

namespace qx {
class IProgress;
class IReporter;
}
class CDefaultAngleQuestion;
class CVamasBlock;
struct CElementLibraries;

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// A growable array of doubles that an array of rows can hold by value: the
// row type of a file's report values.
class CDoubleArray {
public:
    CDoubleArray() = default;
    CDoubleArray(int count, const double* values);
    CDoubleArray(const CDoubleArray& other) = default;
    CDoubleArray& operator=(const CDoubleArray& other) = default;
    virtual ~CDoubleArray() = default;
    std::vector<double>& GetArray() { return m_values; }
    const std::vector<double>& GetArray() const { return m_values; }

private:
    std::vector<double> m_values;
};

class CDataPoint;

class CVamasFile {
public:
    static constexpr int kMaxBlocks = 100000;

    // Takes the application's row-label setting (0 without one); the
    // application's current-file path is left as it is.
    CVamasFile();
    virtual ~CVamasFile();
    CVamasFile(const CVamasFile&) = delete;
    CVamasFile& operator=(const CVamasFile&) = delete;

    // Blocks. Pointers from GetBlock stay valid until the block count changes.
    int GetNumberOfBlocks() const;
    int SetNumberOfBlocks(int count);
    CVamasBlock* GetBlock(int index);
    const CVamasBlock* GetBlock(int index) const;
    int RenumberBlocks();
    // Raises the CVamasException of CVamasBlock::CopyFrom before the array
    // grows, leaving the file unchanged.
    int AppendBlockCopy(const CVamasBlock& source, int mark);
    int RemoveBlock(int index);
    int MapBlockIndices(std::vector<int>& map, int first_new_index, const std::vector<int>& block_indices) const;
    CVamasExp& GetExperiment() { return m_experiment; }
    const CVamasExp& GetExperiment() const { return m_experiment; }

    // File-level items.
    const std::string& GetFileName() const { return m_path; }
    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetHeaderLine() const { return m_header_line; }
    void SetHeaderLine(const std::string& line) { m_header_line = line; }
    const std::string& GetFileDescription() const { return m_file_description; }
    void SetFileDescription(const std::string& text) { m_file_description = text; }
    double GetSourceAnalyserAngle() const { return m_source_analyser_angle; }
    void SetSourceAnalyserAngle(double radians) { m_source_analyser_angle = radians; }
    int SetReportSpec(const std::vector<std::string>& names, const std::vector<std::string>& formulas);
    int GetReportSpec(std::vector<std::string>& names, std::vector<std::string>& formulas) const;
    void AddReportPair(const std::string& name, const std::string& formula);
    int GetReportMode() const { return m_report_mode; }
    void SetReportMode(int mode) { m_report_mode = mode; }
    const std::string& GetReportUnitsText() const { return m_report_units_text; }
    void SetReportUnitsText(const std::string& text) { m_report_units_text = text; }
    int SetReportValues(const std::vector<CDoubleArray>& rows);
    int GetReportValues(std::vector<CDoubleArray>& rows) const;
    void SetNumberOfSpatialAreas(int count);
    void SetSpatialAreaDefinition(int index, const std::string& text);
    void SetSpatialAreaDescription(int index, const std::string& text);
    int GetNumberOfSpatialAreas() const;
    void GetSpatialAreaDefinition(int index, std::string& text) const;
    void GetSpatialAreaDescription(int index, std::string& text) const;
    int GetNumberOfRowLabels() const { return static_cast<int>(m_row_labels.size()); }
    void SetNumberOfRowLabels(int count);
    void AddRowLabel(const std::string& text) { m_row_labels.push_back(text); }
    std::string GetRowLabel(int index) const;
    // Whether the browser's rows are labelled by their row labels (set from
    // the import settings when the file is made).
    int GetRowLabelMode() const { return m_row_label_mode; }
    void SetRowLabelMode(int mode) { m_row_label_mode = mode != 0 ? 1 : 0; }
    int SetRowLabel(int index, const std::string& text);
    void CopyFileInfo(const CVamasFile* other);
    // The libraries a read's rebuild of the processed data and the header's
    // region order look lines up in, handed in by whoever reads the file
    // (set before the read; a read keeps them). None loaded when null.
    const CElementLibraries& GetLibraries() const;
    void SetLibraries(const CElementLibraries& libraries);
    // Who the file's reads and writes tell and ask (progress bars, warnings,
    // questions), handed in by whoever reads or writes it (set before; kept).
    // Without one nothing is shown and a question gets the answer that does
    // least. `angle` is the default-angle question the reads of one command
    // share; without one a file that names no angle gets no default.
    void SetReporter(qx::IReporter& reporter, CDefaultAngleQuestion* angle = nullptr);
    qx::IReporter& GetReporter() const;
    CDefaultAngleQuestion* GetAngleQuestion() const { return m_angle_question; }
    static void MakeValidFileName(std::string& text);
    void EnsureExperimentalVariable();

    // --- Reading and writing VAMAS text -------------------------
    // The text read alone; a file is read whole, its processed data rebuilt,
    // by ReadVamasFile (processing/ReadVamasFile.h), which calls this.
    // Nonzero when the file was read; `reason` (where given) receives why
    // not, as GetLastError does. Each pass starts from an empty file object.
    // A failed read leaves the object partly filled and marked: it refuses
    // to be written, so callers discard it. The view `progress_owner` (none
    // when null) shows a bar while the blocks are read or written.
    int Read(const std::string& path, int header_only, std::string* reason = nullptr,
             const void* progress_owner = nullptr);
    // The message of the last Read or Write: why it failed, or what a read
    // met that the program reports as an error text (a file that ends before
    // its announced blocks); empty when there was none.
    const std::string& GetLastError() const { return m_last_error; }
    bool IsReadFailed() const { return m_read_failed; }
    // What a successful read found wrong without failing (a missing or
    // misplaced "end of experiment", data that end inside the last block,
    // text after a number), naming the line; empty when nothing.
    const std::string& GetReadWarning() const { return m_read_warning; }
    // Everything a successful read reports without failing: the read warning
    // and the error text a short file leaves (blocks announced and missing);
    // empty when the file was read whole. A file so read is not written over
    // without the person's choice.
    std::string GetReadShortfall() const;
    // Tells the read warning through the file's reporter the first time it
    // is asked for; true when it was told.
    bool ShowReadWarning();
    int FindHeaderLine(CVamasTextReader& in);
    int ReadNumberOfBlocks(CVamasTextReader& in);
    int ReadBlocks(CVamasTextReader& in, CVamasExp& header, const void* progress_owner = nullptr);
    // The block count of the file last read, also after a header-only read.
    int GetNumberOfBlocksInFile() const { return m_number_of_blocks_in_file; }
    // Writes a temporary file next to `path` and renames it over `path`;
    // a failed write leaves `path` as it was. No path writes nothing
    // (kNothingWritten); a failure's reason is the save's own words, and
    // GetLastError its message (none for a read-only target).
    [[nodiscard]] qx::CFileResult Write(const std::string& path, const void* progress_owner = nullptr);
    // The whole file's text, as Write saves it; raises as the writers do.
    void WriteText(std::ostream& stream, const void* progress_owner = nullptr);
    static int WriteHeaderLine(CVamasTextWriter& out);
    int WriteNumberOfBlocks(CVamasTextWriter& out) const;
    // Refuses a count that no reader accepts (below 1, above 99,999).
    static int WriteBlockCount(CVamasTextWriter& out, int count);
    int WriteBlocks(CVamasTextWriter& out, const CVamasExp& header, const void* progress_owner = nullptr);
    static int WriteEndOfExperiment(CVamasTextWriter& out);
    // The regions of every block as blocks of a new file (see
    // CVamasExp::WriteRegionsFile); GetLastError gives a failure's words.
    [[nodiscard]] qx::CFileResult SaveRegionsAsBlocks(const std::string& path, double scale);

    // --- Label variable and block queries ---------------------------
    int GetBlockLabelVariableValue(int block, double* value) const;
    int SetBlockLabelVariableValue(int block, double value);
    int NextLabelVariable();
    int PreviousLabelVariable();
    int GetLabelVariableName(std::string& text) const;
    int GetLabelVariableUnits(e_units& units) const;
    int SetLabelVariableNameAndUnits(const std::string& label, e_units units);
    int GetExperimentalVariable(int index, std::string& label, e_units& units) const;
    // A value nobody set (CVamasBlock::kUnset) is written like any other.
    int FormatBlockLabelVariableValue(int block, double* value, std::string& text) const;
    int FormatBlockLabelVariableOrEigenvalue(int block, double* value, std::string& text) const;
    int FormatBlockLabelVariableText(int block, std::string& text) const;
    int FormatBlockDateStamp(int block, double* value, std::string& text) const;
    int EnumerateLabelVariableValues();
    int GetBlockSampleIdentifier(int block, std::string& text) const;
    int GetDistinctSampleIdentifiers(std::vector<std::string>& identifiers, std::vector<int>& blocks) const;
    int GetBlockComments(int block, std::vector<std::string>& lines, int file_comments) const;
    int GetBlockOrdinateLabel(int block, std::string& text) const;
    e_units GetBlockOrdinateUnits(int block) const;
    int GetBlockAbscissaLabel(int block, std::string& text) const;
    e_units GetBlockAbscissaUnits(int block) const;
    int IsBlockBindingEnergy(int block) const;
    int GetBlockTotalDwellTime(int block, double& seconds) const;
    int GetBlockSourceEnergy(int block, double& energy) const;
    int GetTotalAcquisitionTime(double& seconds) const;
    int GetSpectralRegionCount() const;
    int GetSpectralRegionName(int index, std::string& text) const;
    int FindBlockSpectralRegion(int block, int* region, std::string& text);
    // For every block, the region FindBlockSpectralRegion finds for it (-1
    // for none), found in one pass; the blocks' region indices stay as they are.
    std::vector<int> FindSpectralRegionOfEachBlock() const;
    int BuildSpectralRegionList();

    // --- Block data access --------------------------------------------
    int GetBlockOrdinateValues(int block, int variable, int& count, double*& values);
    int GetBlockActiveOrdinate(int block, int& count, double*& values);
    static int GetOrdinateValues(CVamasBlock* block, int variable, int& count, double*& values);
    static int GetActiveOrdinate(CVamasBlock* block, int& count, double*& values);
    int GetBlockOrdinateMean(int block, double& mean) const;
    // The pointer stays valid until the next abscissa request on this file.
    int GetBlockAbscissaValues(int block, int& count, double*& values);
    int GetAbscissaValues(const CVamasBlock* block, int& count, double*& values);
    int FreeAbscissaBuffer();
    int GetBlockActiveDataRange(int reference, int block, int& subtract_background, CDataPoint& lower,
                                CDataPoint& upper, int restrict_to_window, int include_background) const;
    int GetBlockDataRange(int reference, int block, int variable, int& subtract_background, CDataPoint& lower,
                          CDataPoint& upper, int restrict_to_window, int include_background) const;
    // "iSVD" in the command text runs the iterative SVD over all blocks.
    int ApplyCommandOptions(const std::string& command);
    // Replaces the blocks' active data by the engine's vectors; 0 (nothing
    // changed) for fewer than 2 blocks or blocks of unequal length.
    int CalculateIterativeSVD(int count);

    // ===== The record, in declaration order =====
    std::string m_path;
    std::string m_header_line;
    std::vector<CVamasBlock> m_blocks;
    std::unique_ptr<std::vector<double>> m_abscissa_buffer;
    int m_report_mode = 0;
    std::string m_report_units_text;
    std::vector<std::string> m_report_column_names;
    std::vector<std::string> m_report_formulas;
    std::vector<CDoubleArray> m_report_values;
    std::string m_file_description;
    std::vector<std::string> m_spatial_area_definitions;
    std::vector<std::string> m_spatial_area_descriptions;
    std::vector<std::string> m_row_labels;
    double m_source_analyser_angle = 1e37;
    int m_row_label_mode = 0;
    int m_spectral_region_naming_style = 0;
    CVamasExp m_experiment;
    std::shared_ptr<const CElementLibraries> m_libraries;
    qx::IReporter* m_reporter = nullptr;
    CDefaultAngleQuestion* m_angle_question = nullptr;
    int m_number_of_blocks_in_file = 0;
    std::string m_read_warning;
    std::string m_last_error;
    bool m_read_warning_shown = false;
    bool m_read_failed = false;

private:
    void ResetForRead();
    void CheckEndOfExperiment(CVamasTextReader& in);
    void AddReadWarning(const std::string& text);
    // The bar across the top of the browser view `owner`, from the file's
    // reporter, while the blocks are read or written (control 105, range 0
    // to `count`); none without a view or while a worker runs.
    std::unique_ptr<qx::IProgress> CreateBlockProgress(const void* owner, int count) const;
};

// Sort comparisons for two doubles; NaN compares as equal.
int CompareDoublesAscending(const void* a, const void* b);
int CompareDoublesDescending(const void* a, const void* b);

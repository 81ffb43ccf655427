// One VAMAS file in memory: its path, experiment header, blocks
// held by value and the file-level items kept in the experiment comment
// (report specification, description, spatial areas, row labels, angle).
// Reading and writing .vms text, file-level queries and data access are
// added by later issues.
#pragma once

#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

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

class CVamasFile {
public:
    static constexpr int kMaxBlocks = 100000;

    // Hands its empty path to the application as the current-file path and
    // takes the application's row-label setting (0 without one).
    CVamasFile();
    virtual ~CVamasFile() = default;
    CVamasFile(const CVamasFile&) = delete;
    CVamasFile& operator=(const CVamasFile&) = delete;

    // Blocks. Pointers from GetBlock stay valid until the block count changes.
    int GetNumberOfBlocks() const { return static_cast<int>(m_blocks.size()); }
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
    int SetRowLabel(int index, const std::string& text);
    void CopyFileInfo(const CVamasFile* other);
    static void MakeValidFileName(std::string& text) { CVamasBlock::MakeValidFileName(text); }
    void EnsureExperimentalVariable();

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
};

// The ISO 14976 experiment header of a VAMAS file with its text
// form and the program's own lines in the experiment comment.
// Definitions: VamasExp.cpp (record), VamasExpText.cpp (text).
#pragma once

#include "platform/FileResult.h"
#include "vamas/VamasTextStream.h"
#include "vamas/VamasVocabulary.h"

#include <array>
#include <string>
#include <vector>

namespace qx {
class IReporter;
}

class CElementLib;
class CVamasBlock;
class CVamasFile;

class CVamasExp {
public:
    CVamasExp();
    // Copies every field except the label-variable index, the MATRIX flag
    // and the annotation-font flag; the custom-order flag becomes 0. A copy
    // takes the region library of `other`; assignment keeps its own.
    CVamasExp(const CVamasExp& other);
    CVamasExp& operator=(const CVamasExp& other);
    virtual ~CVamasExp() = default;

    void ResetForProfile(const CVamasExp& other);

    void GetInstitutionIdentifier(std::string& text) const { text = m_institution_identifier; }
    void GetInstrumentModelIdentifier(std::string& text) const { text = m_instrument_model_identifier; }
    void GetOperatorIdentifier(std::string& text) const { text = m_operator_identifier; }
    void GetExperimentIdentifier(std::string& text) const { text = m_experiment_identifier; }
    void SetInstitutionIdentifier(const std::string& text) { m_institution_identifier = text; }
    void SetInstrumentModelIdentifier(const std::string& text) { m_instrument_model_identifier = text; }
    void SetOperatorIdentifier(const std::string& text) { m_operator_identifier = text; }
    void SetExperimentIdentifier(const std::string& text) { m_experiment_identifier = text; }
    int AddCommentLine(const std::string& text);
    void GetCommentLines(std::vector<std::string>& lines) const { lines = m_comment_lines; }
    int SetCommentLines(const std::vector<std::string>& lines);
    int GetNumberOfCommentLines() const { return m_number_of_comment_lines; }
    int GetExperimentMode() const { return m_experiment_mode; }
    void SetExperimentMode(int mode) { m_experiment_mode = mode; }
    int GetScanMode() const { return m_scan_mode; }
    void SetScanMode(int mode) { m_scan_mode = mode; }
    int GetNumberOfDiscreteX() const { return m_discrete_x; }
    void SetNumberOfDiscreteX(int n) { m_discrete_x = n; }
    int GetNumberOfDiscreteY() const { return m_discrete_y; }
    void SetNumberOfDiscreteY(int n) { m_discrete_y = n; }
    int GetNumberOfSpectralRegions() const { return m_number_of_spectral_regions; }
    void SetNumberOfSpectralRegions(int n) { m_number_of_spectral_regions = n; }
    int GetNumberOfAnalysisPositions() const { return m_number_of_analysis_positions; }
    void SetNumberOfAnalysisPositions(int n) { m_number_of_analysis_positions = n; }
    void SetExperimentalVariable(const std::string& label, e_units units);
    int AddExperimentalVariable(const std::string& label, e_units units);
    void ClearExperimentalVariables();
    int GetNumberOfExperimentalVariables() const { return m_number_of_experimental_variables; }
    // Label and units of variable `index`; false outside the lists.
    bool GetExperimentalVariable(int index, std::string& label, e_units& units) const;
    int GetLabelVariableIndex() const { return m_label_variable_index; }
    void SetLabelVariableIndex(int index) { m_label_variable_index = index; }
    int GetBrowserOrderState() const { return m_custom_order; }
    void SetBrowserOrderState(int state) { m_custom_order = state; }
    int GetSpectralRegionOrder() const { return m_spectral_region_order; }
    // Also stores the mode as the application's setting for later headers.
    void SetSpectralRegionOrder(int mode);
    const std::array<unsigned char, 41>& GetBlockParameterFlags() const { return m_block_parameter_flags; }
    int GetExclusionFlag() const { return m_exclusion_flag; }
    int GetNumberOfFutureUpgradeBlockEntries() const { return m_future_upgrade_block_entries; }
    void SetNumberOfFutureUpgradeBlockEntries(int n) { m_future_upgrade_block_entries = n; }
    // The library whose line energies order the region names in order mode
    // 4 (none loaded when null: the names then go first, as added).
    void SetRegionLibrary(const CElementLib* library) { m_region_library = library; }
    int AddSpectralRegion(const std::string& name);
    int ReorderSpectralRegions(const std::vector<int>& indices);
    void UpdateNumberOfSpectralRegions();
    const std::vector<std::string>& GetSpectralRegionNames() const { return m_spectral_region_names; }
    const std::vector<double>& GetSpectralRegionSortValues() const { return m_spectral_region_sort_values; }
    int GetMatrixFlag() const { return m_matrix_flag; }
    int GetAnnotationFontFlag() const { return m_annotation_font_flag; }

    // --- Text -------------------------------------------------
    int ReadIdentifiersAndComment(CVamasTextReader& in, CVamasFile* file);
    int ReadModesAndVariables(CVamasTextReader& in);
    int ReadInclusionList(CVamasTextReader& in);
    int WriteIdentifiersAndComment(CVamasTextWriter& out, const CVamasFile* file) const;
    int WriteModesAndVariables(CVamasTextWriter& out, int override_flag, int override_count) const;
    int WriteInclusionList(CVamasTextWriter& out) const;

    // --- Own lines of the experiment comment ------------------
    static int CountQuorInfoLines(const CVamasFile* file);
    static int WriteQuorInfoHeader(CVamasTextWriter& out, const CVamasFile* file);
    static bool IsQuorInfoLine(const std::string& text);
    static int ReadQuorInfoPairs(CVamasTextReader& in, CVamasFile* file);
    void SetSourceAnalyserAngle(double degrees);
    double GetSourceAnalyserAngle() const;
    double GetSigmaSourceAnalyserAngle() const;
    void GetFileDescription(std::string& text) const;
    void SetFileDescription(const std::string& text);

    // --- Whole-file writers for converters (VamasExpWriteFile.cpp) ---
    // Write `header` and the first `count` blocks through a temporary file
    // renamed over `path`; 1 on success, 0 on failure (old file intact, the
    // reason in `error` where given).
    [[nodiscard]] static int WriteFile(const std::string& path, const CVamasExp& header, int count,
                                       std::vector<CVamasBlock>& blocks, int spectral_regions,
                                       std::string* error = nullptr);
    // The same, telling `reporter` of a failed stream or library call.
    [[nodiscard]] static int WriteFileReporting(const std::string& path, const CVamasExp& header, int count,
                                                std::vector<CVamasBlock>& blocks, int spectral_regions,
                                                qx::IReporter& reporter);
    // The regions of the blocks as blocks. No path or no region writes
    // nothing (kNothingWritten, no reason). A failure's reason is what to
    // show: for a failed stream or library call the short message of its
    // kind, else the words of the save, which `error` (where given) receives
    // for every failure.
    [[nodiscard]] static qx::CFileResult WriteRegionsFile(const std::string& path, const CVamasExp& header, int count,
                                                          std::vector<CVamasBlock>& blocks, double scale,
                                                          std::string* error = nullptr);

    // The marker line of the own header.
    static constexpr const char* kQuorInfoMarker = "Quor Info Follows";
    static constexpr const char* kProgramVersion = "QuorXPS Version 2.3.27PR7.6";

    // ===== The record, in declaration order =====
    std::string m_institution_identifier = "Not Specified";
    std::string m_instrument_model_identifier = "Not Specified";
    std::string m_operator_identifier = "Not Specified";
    std::string m_experiment_identifier = "Not Specified";
    int m_number_of_comment_lines = 0;
    std::vector<std::string> m_comment_lines;
    int m_experiment_mode = kModeNORM;
    int m_scan_mode = kScanRegular;
    int m_number_of_spectral_regions = 0;
    int m_number_of_analysis_positions = 0;
    int m_discrete_x = 0;
    int m_discrete_y = 0;
    int m_number_of_experimental_variables = 0;
    std::vector<std::string> m_experimental_variable_labels;
    std::vector<e_units> m_experimental_variable_units;
    int m_number_of_parameter_entries = 0;
    int m_exclusion_flag = 1;  // no list read: every block carries all 40
    std::vector<int> m_parameter_entries;
    int m_number_of_manual_items = 0;
    std::vector<int> m_manual_items;
    int m_future_upgrade_experiment_entries = 0;
    int m_future_upgrade_block_entries = 0;
    std::array<unsigned char, 41> m_block_parameter_flags;
    std::vector<std::string> m_spectral_region_names;
    std::vector<double> m_spectral_region_sort_values;
    int m_label_variable_index = 0;
    int m_spectral_region_order = 1;
    int m_custom_order = 0;
    int m_matrix_flag = 0;
    int m_annotation_font_flag = 0;
    const CElementLib* m_region_library = nullptr;
};

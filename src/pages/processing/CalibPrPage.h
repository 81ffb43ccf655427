// The "Calibration" page: energy calibration of the active block, the
// browser selection or whole browser rows by a measured and a true energy
// (typed, picked in the view, or taken from the quantification sheet's
// selected region or component), and its removal from the selection. Each
// calibration is a "Calib M = " history text, recorded and replayed.
#pragma once

#include "platform/PropertyPage.h"

#include <string>
#include <utility>
#include <vector>

class CProcessingPrSh;
class CVamasFile;

class CCalibPrPage : public qx::CPropertyPage {
public:
    enum : int {
        kMeasured = 1212,
        kTrue = 1213,
        kRegions = 1214,
        kComponents = 1215,
        kStatus = 1216,
        kApply = 1217,
        kShiftAll = 1218,
        kByInterval = 1219,
        kShiftLine = 1220,
        kRegion = 1328,
        kComponent = 1329,
        kApplySelection = 1336,
        kUndoSelection = 1337,
        kByRowRegion = 1424,
        kByRowComponent = 1425,
        kRangeAllFiles = 1624,
        kComponentAllFiles = 1625,
        kRangeAllFilesByRow = 1626,
        kComponentAllFilesByRow = 1627,
        kReference = 1472,
        kUseReference = 1473,
        kReferenceToMax = 1474,
    };

    CCalibPrPage();
    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;

    void Apply();
    void ApplyToSelection();
    void ApplyByRow(bool first_region);
    // Calibrates the selected blocks of every open file from each file's
    // active block (by row: each tile's lead block its own row), action 0 by
    // the peak in the measured interval, 1 by the first component, after the
    // listed blocks are confirmed.
    void ApplyToAllFiles(int action, bool by_row);
    void UndoSelection();
    void FromRegion();
    void FromComponent();
    void SetFromView(double measured, double cursor, bool ask);
    void UpdateShiftText();

    // "Calib M = <measured> A = <true>".
    std::string BaseText() const;

    int m_add_mode = 1;
    std::string m_true_energy = "285";
    std::string m_measured = "0";
    std::string m_status;
    int m_components = 0;
    int m_regions = 0;
    int m_use_reference = 0;
    double m_reference_intensity = 1000.0;
    int m_shift_all = 0;
    int m_reference_to_max = 0;
    int m_by_interval = 0;
    std::string m_shift_line;

private:
    CProcessingPrSh* Sheet() const;
    // Reads the measured field: 1 or 2 numbers (0 on failure).
    int ReadMeasured(double& first, double& second) const;
    bool ValidTrue() const;
    // Reads the controls and checks both fields: the measured values read
    // (1 or 2), or 0 with the error in the status line.
    int ReadFields(double& first, double& second);
    // A picked position and library energy into the fields.
    void TakePicked(const std::string& position, const std::string& library);
    // Sets the status line and rewrites the controls.
    void Fail(const char* message);
    std::string Suffixes(bool check_regions, bool check_components) const;
    // Finish: history page, quantification sheet, tiles, modified.
    void Finish();
    // The selected blocks and the cells of each one's browser row.
    using Rows = std::vector<std::pair<int, std::vector<int>>>;
    // Calibrates the row of every listed block of `file` from that block's
    // first region or component; the number of failures.
    static int CalibrateRows(CVamasFile& file, const Rows& rows, bool first_region, const std::string& tail);
    // Scales the rows of a working copy to the reference intensity; the
    // number of failures.
    int StandardiseRows(CVamasFile& file, const Rows& rows, bool first_region) const;
    // The calibration by row and standardisation on a "_Norm" copy of the file.
    void ApplyByRowToNormalisedCopy(CVamasFile& file, const Rows& rows, bool first_region, const std::string& tail);
};

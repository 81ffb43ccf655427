// "Calibration", the first page of the dynamic SIMS sheet: matrix and
// interface indices per cycle, RSF and sputter rate from standards, the
// calibrated depth profiles and the implant and interface statistics of
// the active profile. Settings are shared by every page object while the
// program runs.
#pragma once

#include "pages/sims/DynamicSIMSEditor.h"
#include "platform/PropertyPage.h"
#include "sims/DepthProfileStatistics.h"

#include <memory>
#include <string>
#include <vector>

class CVamasFile;
class ISimsContext;

class CDynamicSIMSCalibPrPage : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 107,
        kCycleTable = 1551,
        kDose = 1552,
        kDepth = 1553,
        kDefineSurfBg = 1554,
        kRestore = 1555,
        kCalibrateProfile = 1556,
        kProfileLabel = 1557,
        kComputeRsf = 1559,
        kRsf = 1560,
        kComputeSputterRate = 1561,
        kSputterRate = 1562,
        kApplyMatrix = 1563,
        kDefineMatrix = 1564,
        kNormalise = 1565,
        kSubtractBg = 1566,
        kUseBulkDoped = 1567,
        kBulkDoped = 1568,
        kElementalRsf = 1569,
        kCalibrateAll = 1570,
        kDepthByCycle = 1571,
        kSputterRateDialog = 1572,
        kNanometres = 1573,
        kDefineInterface = 1574,
        kApplyInterface = 1575,
        kProfileStatistics = 1578,
        kInterfaceStatistics = 1579,
        kRefSignal = 1669,
        kUseRefSignal = 1671,
        kTakeRsf = 1696,
        kTakeSputterRate = 1697,
    };

    explicit CDynamicSIMSCalibPrPage(ISimsContext* context = nullptr);
    ~CDynamicSIMSCalibPrPage() override;

    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The label, the settings and one table row per cycle of the active profile.
    void RefreshFromActiveTile();
    // The box the view marked (abscissae in any order).
    void SetMarkedBox(double x1, double x2, double y1, double y2);
    // A click (or Shift-drag from `start` to `end`, start 1e200 without
    // Shift) over the view: selects and scrolls to the cycles there.
    void SelectCyclesFromView(double point, double start, double end);
    const SSimsMarkedBox& GetMarkedBox() const { return m_box; }
    CDynamicSIMSEditor& Table() { return m_table; }

    // The commands, also for the tests.
    void OnDefineSurfBg();
    void OnDefineIndex(int column);
    void OnRefSignal();
    void OnApplyColumn(int column);
    void OnTakeValues(bool rsf, bool sputter_rate);
    void OnComputeRsf();
    void OnComputeSputterRate();
    void OnDepthByCycle();
    void OnSputterRateDialog();
    void OnCalibrate(bool all);
    void OnStatistics(bool interface);

private:
    // The controls into the settings before a command.
    void ExchangeSettings();
    int ActiveProfile() const;
    // Controls into the settings, then the file and the active profile;
    // false when a command on the profile cannot run.
    bool BeginProfileCommand(CVamasFile*& file, int& profile);
    std::vector<int> Row(int block) const;
    std::vector<int> SelectedCycles();
    void ShowMessages(const std::vector<std::string>& messages) const;
    std::string CellText(int row, int column) const;

    ISimsContext* m_context = nullptr;
    CDynamicSIMSEditor m_table;
    SSimsMarkedBox m_box;
    std::unique_ptr<CVamasFile> m_held_file;
    std::string m_profile_label = "Undefined";
    int m_use_ref_signal = 0;
};

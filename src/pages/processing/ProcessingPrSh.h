// The modeless "Spectrum Processing" sheet. Its pages compose processing
// history texts and hand them to the sheet's shared routines, which find the
// blocks (the active block, the active tile's blocks or the browser
// selection), run the processing engine, record the texts, recompute the
// blocks' backgrounds and areas and redraw. Nothing is applied while a
// worker owns the document's blocks. Three tabs (Test Data, PCA, Calculator)
// are pages of other parts handed in through ProvidedPages; until then
// they show empty slot pages.
// Definitions: ProcessingPrSh.cpp (pages, apply routines, history),
// ProcessingPrShTransmission.cpp (transmission-function commands),
// ProcessingPrShFiles.cpp (new documents from the displayed spectra).
#pragma once

#include "pages/processing/CalibPrPage.h"
#include "pages/processing/DiffPrPage.h"
#include "pages/processing/IntegratePrPage.h"
#include "pages/processing/IntensityCalibPrPage.h"
#include "pages/processing/ProcessHist.h"
#include "pages/processing/ProcessingSlotPage.h"
#include "pages/processing/SmoothPrPage.h"
#include "platform/PropertySheet.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBlockTransform;
class CVamasBlock;
class CVamasFile;
class IProcessingContext;

class CProcessingPrSh : public qx::CPropertySheet {
public:
    // Pages of other parts; a null one shows as an empty page with its caption.
    struct ProvidedPages {
        qx::CPropertyPage* test_data = nullptr;
        qx::CPropertyPage* pca = nullptr;
        qx::CPropertyPage* calculator = nullptr;
    };
    // The multi-block engine of the calculator and PCA pages: runs `text`
    // on the listed blocks of `file` and returns its result (0 failure,
    // positive success, negative partial failure). Unset: nothing runs.
    using MultiBlockEngine = std::function<int(std::string& text, CVamasFile* file, const std::vector<int>& blocks)>;

    explicit CProcessingPrSh(IProcessingContext* context) : CProcessingPrSh(context, ProvidedPages()) {}
    CProcessingPrSh(IProcessingContext* context, const ProvidedPages& pages, int start_page = 0);
    ~CProcessingPrSh() override;

    IProcessingContext* Context() const { return m_context; }

    // ---- Context accessors (null or false without a view, or while a worker runs).
    CVamasBlock* GetActiveBlock() const;
    CVamasFile* GetCurrentFile() const;
    bool GetActiveTransform(CBlockTransform& transform) const;
    bool GetActiveTileBlocks(std::vector<int>& blocks) const;
    bool GetBrowserSelection(std::vector<int>& blocks) const;
    bool ActiveBlockHasRegions() const;
    bool ActiveBlockHasComponents() const;
    bool IsBindingEnergyTile() const;

    // ---- Shared apply routines.
    // Applies `text` to the active block, records it as the engine left it,
    // recomputes and redraws.
    void ApplyToActiveBlock(std::string& text);
    // Applies one text to one block and records it; recomputes the block.
    static void ApplyAndRecord(std::string& text, CVamasBlock& block);
    bool ApplyToActiveTile(std::string& text);
    int ApplyToBrowserSelection(std::string& text);
    void ResetActiveBlock();
    bool ResetProcessing();
    void RefreshHistoryPage();
    void RefreshQuantificationSheet();
    // After the data of the active block changed: the history and
    // calibration pages and every other open sheet show them.
    void RefreshOpenSheets();
    // Rebuilds `block` from its raw data by replaying `lines` in order.
    static void RebuildBlock(CVamasBlock& block, const std::vector<std::string>& lines);
    // Raw data, no calibration shift (regions and components moved back) and no history.
    static void ResetBlock(CVamasBlock& block);
    static void Recompute(CVamasBlock& block);

    // ---- Pickers of the Calibration page.
    bool GetSelectedComponentEnergies(std::string& position, std::string& library, int& index);
    bool GetSelectedRegionEnergies(std::string& position, std::string& library);

    // ---- Which page is in front, and positions picked in the view.
    bool IsCalibrationPageActive() const { return IsActive(&m_calibration_page); }
    bool IsTestDataPageActive() const { return IsActive(m_test_data_page); }
    bool IsCalculatorPageActive() const { return IsActive(m_calculator_page); }
    void SetCalibrationFromView(double measured, double cursor, bool ask);
    // The Test Data and Calculator pages take view positions through these
    // hooks once they are plugged in.
    std::function<void(double value, double second, int flag)> on_test_data_from_view;
    std::function<void(double x1, double x2, double y1, double y2)> on_calculator_from_view;
    void SetTestDataFromView(double value, double second, int flag);
    void SetCalculatorFromView(double x1, double x2, double y1, double y2);

    // ---- Transmission-function commands (ProcessingPrShTransmission.cpp).
    bool AddTransmissionFromFile(const std::string& path);
    bool SetPhiTransmission(double a, double b);
    bool SetVGTransmission(const std::vector<double>& coefficients);
    bool UpdateBlockTransmissionFunctions();
    // Runs coefficient computation `mode` (0 regions, 1 transmission-function
    // file, 2 coefficient file, 3 polynomial fit of curves, 4 reference
    // regions) on the browser selection; false when nothing was made.
    bool ComputeTransmissionCoefficients(int mode, int degree);
    void GetCubicCoefficients(double& c0, double& c1, double& c2, double& c3) const;
    const std::vector<double>& GetTransmissionCoefficients() const { return m_tc_coefficients; }

    // ---- New documents from the displayed spectra (ProcessingPrShFiles.cpp);
    // 1 when a new document was opened, 0 otherwise.
    // The active tile's spectra split into even and odd points (PCA page).
    int SplitByOrdinate();
    int SplitByAbscissa();
    // The spectra of every tile split into even and odd points (Calculator page).
    int SplitSpectrumInTwo();

    // ---- The spectrum calculator's operations (ProcessingPrShCalculator.cpp).
    // In place on the tiles' block pairs (codes of CCalculatorSpectra); the
    // text of the last pair done, or empty.
    std::string CombineTwoSpectra(int code);
    // In place on the active tile (norm) or the browser selection, the
    // operand being the application's reference block; `message` carries
    // "Factor = %lg" in and the last history line or the error out.
    bool ApplyCalculatorOperation(int code, std::string& message);
    // New documents; 1 when one opened.
    int CumulativeSpectra();
    int SimulateSpectra(int copies, double factor);
    int PercentageSpectra();
    // Snapshots per tile turned into one spectrum per detector channel. The
    // active document is relabelled and reordered first, and stays so.
    int Snapshot();

    MultiBlockEngine multi_block_engine;
    // Called when the sheet closes (close box or Escape): the main frame forgets it.
    std::function<void()> on_closed;

    void OnInitDialog() override;
    void OnClose() override;

    CProcessHist& GetHistoryPage() { return m_history_page; }
    CCalibPrPage& GetCalibrationPage() { return m_calibration_page; }
    CIntensityCalibPrPage& GetIntensityPage() { return m_intensity_page; }
    CDiffPrPage& GetDiffPage() { return m_diff_page; }
    CSmoothPrPage& GetSmoothPage() { return m_smooth_page; }
    CIntegratePrPage& GetIntegratePage() { return m_integrate_page; }

    std::string m_message;  // why the last coefficient computation failed

private:
    bool IsActive(const qx::CPropertyPage* page) const;
    // Shows why a coefficient computation made nothing; false.
    bool CoefficientsFailed(const std::string& why);
    // Active view, file and block; false (quietly) when any is missing or a worker runs.
    bool Ready() const;

    IProcessingContext* m_context = nullptr;
    CProcessHist m_history_page;
    CCalibPrPage m_calibration_page;
    CIntensityCalibPrPage m_intensity_page;
    CDiffPrPage m_diff_page;
    CSmoothPrPage m_smooth_page;
    CIntegratePrPage m_integrate_page;
    std::unique_ptr<CProcessingSlotPage> m_own_test_data;
    std::unique_ptr<CProcessingSlotPage> m_own_pca;
    std::unique_ptr<CProcessingSlotPage> m_own_calculator;
    qx::CPropertyPage* m_test_data_page = nullptr;
    qx::CPropertyPage* m_pca_page = nullptr;
    qx::CPropertyPage* m_calculator_page = nullptr;
    std::array<double, 4> m_tc_cubic_coefficients{};
    std::vector<double> m_tc_coefficients;
};

// The "Components" page of the quantification sheet: the component table of
// the active block and the commands that create, copy, paste, constrain and
// fit its synthetic components.
#pragma once

#include "pages/quant/CompList.h"
#include "platform/PropertyPage.h"

#include <functional>
#include <memory>
#include <string>

class CMCErrorMatrixDlg;
class CMonteCarloDlg;
class IQuantContext;

class CComponentPage : public qx::CPropertyPage {
public:
    enum {
        IDC_CAPTION = 1039,
        IDC_COMPONENT_LIST = 1040,
        IDC_FIT = 1283,
        IDC_MARQUARDT = 1284,
        IDC_SIMPLEX = 1285,
        IDC_CONSTRAIN = 1286,
        IDC_COPY = 1303,
        IDC_PASTE = 1304,
        IDC_COPY_ALL = 1305,
        IDC_PASTE_REPLACE = 1306,
        IDC_COPY_AND_FIT = 1325,
        IDC_MONTE_CARLO = 1327,
        IDC_TEST_PEAK_MODEL = 1328,
        IDC_CREATE = 1333,
        IDC_CUT = 1334,
        IDC_USE_RMS = 1356,
        IDC_FIT_SPLINE_BG = 1486,
        IDC_FIT_STEP_BG = 1487,
        IDC_CREATE_PAIR = 1627,
        IDC_COPY_NAMES = 1646,
        IDC_STORE = 1647,
        IDC_RECALL = 1648,
        IDC_RESET = 1649,
        IDC_COPY_TAGS = 1650,
        IDC_COPY_RSFS = 1651,
    };

    explicit CComponentPage(IQuantContext* context = nullptr);
    ~CComponentPage() override;

    void SetContext(IQuantContext* context);
    CCompList& GetCompList() { return m_comp_list; }
    // Where a region selection goes after a background fit (the Regions page).
    std::function<void(int region)> on_select_region;

    void RefreshFromActiveBlock();
    void SelectComponent(int index);
    void ScrollToCurrentComponent() { m_comp_list.ScrollToCurrentColumn(); }
    // The results windows of the last Monte Carlo run; null when none.
    CMonteCarloDlg* GetMonteCarloWindow() const { return m_monte_carlo_window.get(); }
    CMCErrorMatrixDlg* GetErrorMatrixWindow() const { return m_error_matrix_window.get(); }

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    // The table keeps its left, top and bottom edges and follows the page's right edge.
    void OnSize(qx::CSize client) override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_block_caption;
    int m_fit_method = 0;
    int m_use_rms = 0;

private:
    void LoadFromBlock();
    void Repaint();
    void Recompute(CVamasBlock& block);
    void OnFitComponents();
    void OnFitSplineBackground();
    void OnFitStepBackground();
    void OnCopyAndFit();
    void OnMonteCarlo();
    void CloseMonteCarloWindows();

    CCompList m_comp_list;
    IQuantContext* m_context = nullptr;
    std::unique_ptr<CMonteCarloDlg> m_monte_carlo_window;
    std::unique_ptr<CMCErrorMatrixDlg> m_error_matrix_window;
};

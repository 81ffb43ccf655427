// The "Regions" page of the quantification sheet: the regions list of the
// active block and the commands that create, delete, order, copy, paste and
// save regions, keep peak models and set the block's intensity calibration.
#pragma once

#include "pages/quant/RegionsList.h"
#include "platform/PropertyPage.h"

#include <functional>
#include <string>
#include <vector>

class CVamasBlock;
class IQuantContext;

class CRegionsPage : public qx::CPropertyPage {
public:
    enum {
        IDC_BLOCK_IDENTIFIER = 1037,
        IDC_REGIONS_LIST = 1038,
        IDC_CREATE = 1285,
        IDC_DELETE = 1286,
        IDC_ORDER = 1287,
        IDC_COPY = 1288,
        IDC_PASTE = 1289,
        IDC_COPY_ALL = 1290,
        IDC_PASTE_TO_TILES = 1291,
        IDC_ERROR_BARS = 1330,
        IDC_SAVE_REGIONS = 1359,
        IDC_AUTOMATIC = 1360,
        IDC_MFP_EXPONENT = 1361,
        IDC_UPDATE = 1362,
        IDC_FROM_LABELS = 1370,
        IDC_COPY_AND_PASTE = 1532,
        IDC_CALC_MAX = 1592,
        IDC_COPY_NAMES = 1645,
        IDC_COPY_RSF = 1646,
        IDC_COPY_START_END = 1647,
        IDC_COPY_AV_WIDTH = 1648,
        IDC_STO = 1657,
        IDC_RCL = 1658,
        IDC_RST = 1659,
        IDC_CALIBRATION_LABEL = 1778,
    };

    explicit CRegionsPage(IQuantContext* context = nullptr);

    void SetContext(IQuantContext* context);
    CRegionsList& GetRegionsList() { return m_regions_list; }

    void RefreshFromActiveBlock();
    void SelectRegion(int index);
    // Where the page asks for the Components page's refresh (components or
    // their concentrations changed).
    std::function<void(int component)> on_select_component;
    // Where the page asks for the Components page's full refresh (components
    // were replaced).
    std::function<void()> on_refresh_components;
    void CreateNamedRegion(const std::string& name, double start, double end);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    // The list keeps its left, top and bottom edges and follows the page's right edge.
    void OnSize(qx::CSize client) override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_block_identifier;
    int m_automatic_transmission = 0;
    double m_mfp_exponent = 0.0;
    int m_calc_max = 0;
    std::string m_calibration_label;

private:
    void ReadBlockSettings(bool full_refresh);
    void Changed(bool mark_modified);
    void OnOrder();
    void OnSaveRegions();
    void OnUpdate();
    void OnCopyAndPaste();
    void OnCalcMax();
    void OnErrorBars();

    CRegionsList m_regions_list;
    IQuantContext* m_context = nullptr;
};

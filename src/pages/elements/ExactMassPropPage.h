// The "Exact Mass" page: a table of formulae with their exact masses for
// SIMS spectra, kept as the application's exact-mass library, marked on the
// active block, saved and loaded as library files and moved into the main
// element library.
#pragma once

#include "pages/elements/ExactMassListCtrl.h"
#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class CVamasBlock;

class CExactMassPropPage : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 200,
        kList = 1496,
        kAddFormula = 1497,
        kDeleteEntry = 1498,
        kDeleteAll = 1499,
        kFormula = 1500,
        kClearMarkers = 1501,
        kSave = 1502,
        kLoad = 1503,
        kZoom = 1504,
        kCreate = 1505,
        kMoveToLib = 1506,
        kDefineTime = 1529,
        kCalibrate = 1530,
        kExactMassTable = 1531,
        kLoadRegions = 1532,
        kFindPeaks = 1533,
        kThreePointCalib = 1534,
        kCreatePeaks = 1535,
        kAdjustPeaks = 1715,
    };

    CExactMassPropPage();
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    static std::vector<std::string> ColumnTitles();
    static std::string CellText(int row, int column);

    void RefreshList();
    int GetMarkedRow();
    static CVamasBlock* GetActiveBlock();

    void OnAddFormula();
    void OnFormulaChange();
    // "L , formula": the attenuation-length text into `misc` and the formula
    // without its prefix; nothing without a comma.
    void EstimateMeanZ(std::string& formula, std::string& misc);
    void OnDeleteEntry();
    void OnDeleteAll();
    void OnClearMarkers();
    void OnSave();
    void OnLoad();
    void OnMoveToLib();
    void OnCreateMassTableFromFormulae();

    // A click in the spectrum: with "Define Time" the marked line takes the
    // clicked abscissa as its time bin; the line nearest the mass is selected.
    void SelectNearestMass(double mass, double abscissa);
    // A clicked line's range: zoomed to when "Zoom" is set.
    void ShowMassRange(double low, double high);
    // The block's mass calibration from the lines that carry a time bin:
    // m = C (t - t0)^2, or with `three_term` m = a t^2 + b t + c.
    void OnCalibrate(bool three_term);
    // The ToF commands: peaks found as regions, regions loaded as lines,
    // peaks created on every SIMS block of the tile, component constraints.
    void OnFindPeaks();
    void OnLoadRegions();
    void OnCreatePeaks();
    void OnAdjustPeaks();
    // "Create Peaks" values, kept for the program's life.
    static double s_create_threshold;
    static int s_create_width;
    static int s_create_depth;

    CExactMassListCtrl& GetListCtrl() { return m_list; }

    CExactMassListCtrl m_list;
    std::string m_formula;
    int m_zoom = 0;
    int m_create = 0;
    int m_define_time = 0;
    int m_selected_row = 0;
    // The symbol last entered in "Move to Lib ...", for the program's life.
    static std::string s_move_symbol;

private:
    // Adds the formula as a line and marks it; false when it is not added.
    bool AddFormula(const std::string& formula, const std::string& misc);
};

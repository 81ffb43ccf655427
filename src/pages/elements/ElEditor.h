// The "Element Table" page: the main library's lines for the active block in
// energy order, tied to the spectrum view both ways (a picked position
// scrolls to its line, a clicked line zooms the view and may create a region
// or component), with peak finding, region creation and label editing.
#pragma once

#include "pages/elements/ElListCtrl.h"
#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class CElEditor : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 154,
        kList = 1185,
        kFindPeaks = 1337,
        kCreateRegions = 1338,
        kCreateRegionsBasicReport = 1339,
        kZoomWhenSelected = 1351,
        kClearAllElements = 1352,
        kCreateWhenSelected = 1353,
        kUseLibraryFwhm = 1354,
        kEditSpeciesTrans = 1421,
        kEditSourceAnalyserAngle = 1422,
        kPosition = 1525,
        kDisplayLinked = 1678,
        kNextTileFormat = 1679,
        kOverlayLinked = 1680,
        kPreviousTileFormat = 1681,
    };

    CElEditor();
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The titles of the nine columns for a technique code.
    static std::vector<std::string> ColumnTitles(int technique);
    // The text of a cell: the main library's field `column` of index position `row`.
    static std::string CellText(int row, int column);

    bool MatchesLibrarySource(const std::string& text) const;
    void RebuildIndexes();
    void ScrollToEnergy(double x, double y);
    void OnLibraryLineClicked(double energy);
    int GetSelectedIndex(bool keep);

    void OnFindPeaks();
    void OnCreateRegions(bool basic_report);
    void OnClearAllElements();
    void OnEditSpeciesTrans();
    void OnEditSourceAnalyserAngle();
    // The file's blocks whose species labels are the whole masses of the
    // clicked line's transition (or of the browser's selection), above a
    // share of the largest maximum: one per tile (`display`) or overlaid.
    void ShowLinkedBlocks(bool display);
    // The threshold (percent) of the linked blocks, for the program's life.
    static double s_linked_threshold;

    CElListCtrl& GetListCtrl() { return m_list; }

    int m_selected_line = 0;
    CElListCtrl m_list;
    int m_zoom_on_select = 0;
    int m_create_on_select = 0;
    std::string m_position_text;
    // Process-wide, not saved.
    static int s_use_library_fwhm;

private:
    void FillList();
    int ActiveTechnique() const;
};

// The "Data Editor" page: the active block's abscissa and ordinate values in
// a list whose texts are made when shown, single values changed from the
// list or by clicks in the spectrum view, and corrections of the active
// block or the active tile's blocks: spike and satellite removal and
// reversal of the point order. A standalone page over IDataOpsContext.
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class IDataOpsContext;

class CDataEditor : public qx::CPropertyPage {
public:
    enum : int {
        kList = 1292,
        kRemoveSpikes = 1357,
        kRemoveSpikesRaw = 1358,
        kRemoveSatellites = 1425,
        kRemoveSatellitesRaw = 1426,
        kIncludeKBeta = 1428,
        kImageData = 1429,
        kSatelliteSubtractAll = 1492,
        kReverse = 1616,
        kUps = 1750,
    };
    // Blocks of more points are not listed.
    static constexpr int kMaxListed = 20000;

    explicit CDataEditor(IDataOpsContext* context = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    // Refills the list for the active block.
    void RefreshList();
    // Scrolls the row nearest to abscissa `x` into the middle of the list.
    void SelectNearestPoint(double x);
    // Sets the active block's value nearest to `x` to `y` (with `raw` the
    // unprocessed copy too). The three do nothing while the list has no window.
    void SetPointFromView(double x, double y, bool raw);

    // The check boxes, kept for the whole run.
    static int s_include_k_beta;
    static int s_image_data;

private:
    void SizeColumns();  // one fifth and three fifths of the list's width
    std::string CellText(int row, int column);
    void OnListMouse(int row);
    void OnRemoveSpikes(bool raw);
    void OnRemoveSatellites(bool raw);
    void OnSatelliteSubtractAll();
    void OnReverse();
    // "UPS": the source and analyser fields of the active block.
    void OnEditSourceFields();
    int IndexOf(double x, bool nearest) const;

    IDataOpsContext* m_context;
    bool m_columns = false;
};

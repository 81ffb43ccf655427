// "Peak Labels": labels the selected element markers of the active block,
// the blocks of the active tile, or the components of the active block.
#pragma once

#include "pages/annotations/AnnotationPageStyle.h"
#include "platform/PropertyPage.h"

#include <string>

class CAnnotationPrSh;
class CVamasBlock;

class CAnnotPeakLabelsPage : public qx::CPropertyPage {
public:
    enum : int {
        kList = 1264, kFont = 1265, kVertical = 1266, kApply = 1267, kDisplay = 1268, kData = 1269,
        kLabelsOnActive = 1782, kLabelOnEach = 1783, kComponentLabels = 1849,
    };

    CAnnotPeakLabelsPage();
    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;

    // One list row per element marker of `block` (none without a block).
    void LoadFromBlock(const CVamasBlock* block);
    // The list text of row `row`: the marker's name and its position on the
    // active tile's abscissa, " " for a row that is not there.
    std::string RowText(int row) const;
    int GetRowCount() const { return m_rows; }

    // Labels the selected markers, in row order.
    void Apply();
    void LabelBlocks(int active_only);
    void LabelComponents();

    // Per page: 1 "Data", 0 "Display".
    int m_position_type = 1;
    // Kept for the run.
    struct Settings {
        AnnotationPageStyle style = AnnotationPageStyle::Initial();
        int vertical = 1;
    };
    static Settings& Kept();

private:
    CAnnotationPrSh* Sheet() const;
    // The label position of a marker at `x` in Data mode; false when the
    // block's data cannot be read.
    bool SnapToPeak(CVamasBlock& block, double& x, double& y) const;

    int m_rows = 0;
};

// CAnnotate: the regions table, its differential form and the ratio table,
// one row per quantification region of the block.
#include "annotations/Annotate.h"

#include "annotations/AnnotationTable.h"
#include "app/QuorXPSApp.h"
#include "display/BlockTransform.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <functional>

namespace {

// The block's regions in display order; null where an index yields none.
std::vector<const CQuantRegion*> Rows(const CVamasBlock& block)
{
    // A missing region stays in the list as a null instead of being dropped, so that entry k of
    // each column still belongs to the same table row.
    std::vector<int> order;
    block.GetRegionOrder(order);
    std::vector<const CQuantRegion*> rows;
    rows.reserve(order.size());
    for (const int index : order)
        rows.push_back(block.GetRegion(index));
    return rows;
}

// Turns the list of regions into the columns of text that CAnnotationTable takes, one string per
// row and in the order of `rows`. It holds references to the block and the list, so both must
// outlive it; the drawers below keep them as locals declared before it.
struct RegionCells {
    const CVamasBlock& block;
    const std::vector<const CQuantRegion*>& rows;
    CQuantRegion::AbscissaMapping mapping;

    // One column of cells: `text` of each region, empty where none.
    std::vector<std::string> Of(const std::function<std::string(const CQuantRegion&)>& text) const
    {
        std::vector<std::string> cells;
        cells.reserve(rows.size());
        for (const CQuantRegion* r : rows)
            cells.push_back(r ? text(*r) : std::string());
        return cells;
    }
    // Gets a column's text from the region's own report formatter, chosen by field code. The
    // mapping goes along with each request, and a code that uses no mapping gets it all the same.
    std::vector<std::string> Field(int code) const
    {
        // Codes 12 and 13, which fill the FWHM and position columns, are given the block as well;
        // for other codes the formatter receives a null block.
        const bool with_block = code == 12 || code == 13;
        return Of([&](const CQuantRegion& r) {
            std::string text;
            r.GetFieldTextForReport(code, text, mapping, with_block ? &block : nullptr);
            return text;
        });
    }
    // Field 9 replaces field 0 as the row label when the command holds USE_TAG_LABEL.
    std::vector<std::string> Labels(const CAnnotationTable& table) const
    {
        return Field(table.Has("USE_TAG_LABEL") ? 9 : 0);
    }
    // The background label alone, except where GetBackgroundLabel returns 60: there the region's
    // tag follows after a blank.
    std::vector<std::string> Background() const
    {
        return Of([](const CQuantRegion& r) {
            std::string label;
            if (r.GetBackgroundLabel(label) == 60)
                label += " " + r.GetTag();
            return label;
        });
    }
};

// A transform that is not a CBlockTransform yields a default-constructed mapping, so the formatter
// calls need no special case for it.
CQuantRegion::AbscissaMapping Mapping(const CTransform& transform)
{
    if (const auto* block_transform = dynamic_cast<const CBlockTransform*>(&transform))
        return CQuantRegion::DisplayMapping(*block_transform);
    return {};
}

// Takes the getter as a member pointer so that one null check serves all settings. The -1 given
// without an application lies outside 0 to 8, which makes CAnnotationTable::Number fall back to
// two decimals.
int Decimals(int (CDecimalSettings::*get)() const)
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app ? (app->*get)() : -1;
}

}  // namespace

// Returns 1 when there is no block or region to tabulate, and 0 both after drawing and when the
// command is not for this table, so 0 does not prove that something was drawn. The columns stand
// from left to right in the order of the calls below, since each is placed from the width of the
// one before it.
int CAnnotate::DrawRegionsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    if (!block || block->GetNumberOfRegions() == 0)
        return 1;
    CAnnotationTable table(m_command, "annot regions", transform, dc);
    if (!table.IsOpen())
        return 0;
    const std::vector<const CQuantRegion*> rows = Rows(*block);
    const RegionCells c{*block, rows, Mapping(transform)};
    const int n = Decimals(&CDecimalSettings::GetConcentrationDecimalPlaces);
    // With tag labels the word "Name" is left out of the header, though its width still counts.
    table.NameColumn(c.Labels(table), !table.Has("USE_TAG_LABEL"));
    if (table.Shows("ExPosition"))
        table.Column("Pos.", false, c.Field(13));
    if (table.Shows("InStDevPosition"))
        table.Column("Pos. StDev", true, c.Field(20));
    if (table.Shows("ExFWHM"))
        table.Column("FWHM", true, c.Field(12));
    if (table.Shows("InStDevFWHM"))
        table.Column("FWHM StDev", true, c.Field(21));
    if (table.Shows("InRSF"))
        table.Column("RSF", false, c.Field(1));
    if (table.Shows("InBGType"))
        table.Column("BG Type", false, c.Background());
    if (table.Shows("ExArea"))
        table.Column("Area", false, c.Field(10));
    if (table.Shows("InStDevArea"))
        table.Column("Area StDev", true, c.Field(11));
    if (table.Shows("InRelErrArea"))
        table.Column("Area %Rel Err", true, c.Field(19));
    if (table.Shows("ExConcentration"))
        table.Column("At%", false, c.Field(14));
    if (table.Shows("InAtomStDev"))
        table.Column("%StDev", false, c.Of([](const CQuantRegion& r) {
            std::string text;
            r.GetConcentrationStdDevText(text);
            return text;
        }));
    if (table.Shows("InRatio")) {
        // The reference is the first row in display order, so reordering the regions changes the
        // ratios. With concentrations 20 and 50 the rows read 1 and 2.5, to n decimals. A null
        // first row or a zero concentration makes the reference 0, and the cells then read "N/A"
        // instead of dividing by it.
        const double reference = !rows.empty() && rows[0] ? rows[0]->GetConcentration() : 0.0;
        table.Column("Ratio", false, c.Of([&](const CQuantRegion& r) {
            return reference > 1e-200 ? CAnnotationTable::Number(r.GetConcentration() / reference, n)
                                      : std::string("N/A");
        }));
    }
    // Formats a plain double of each region with the concentration decimals. It takes a function
    // pointer, so the lambdas passed to it must not capture anything.
    auto number = [&](double (*value)(const CQuantRegion&)) {
        return c.Of([&](const CQuantRegion& r) { return CAnnotationTable::Number(value(r), n); });
    };
    if (table.Shows("InHeightCPBIN"))
        table.Column("Ht", false, number([](const CQuantRegion& r) { return r.m_peak_data; }));
    if (table.Shows("InPeakHghtCPBIN"))
        table.Column("Pk Ht", false,
                     number([](const CQuantRegion& r) { return r.m_peak_data - r.m_peak_background; }));
    if (table.Shows("InSignalToNoise"))
        table.Column("S:N", false, number([](const CQuantRegion& r) { return r.GetSignalToNoise(); }));
    // The noise is the square root of the background at the peak: 400 gives 20. A negative
    // background is raised to 0 first, as its root would be NaN.
    if (table.Shows("InBgNoise"))
        table.Column("Bg N", false,
                     number([](const CQuantRegion& r) { return std::sqrt(std::max(0.0, r.m_peak_background)); }));
    return 0;
}

// Accepts the same "annot regions" command as DrawRegionsTable, so the choice between the two
// forms is the caller's and not the command's. The switches keep their names but govern other
// content: ExArea hides the peak-to-peak height and ExConcentration the peak-to-peak percentage.
int CAnnotate::DrawDifferentialRegionsTable(const CVamasBlock* block, const CTransform& transform,
                                            qx::CDrawContext* dc) const
{
    if (!block || block->GetNumberOfRegions() == 0)
        return 1;
    CAnnotationTable table(m_command, "annot regions", transform, dc);
    if (!table.IsOpen())
        return 0;
    const std::vector<const CQuantRegion*> rows = Rows(*block);
    const RegionCells c{*block, rows, Mapping(transform)};
    const int n = Decimals(&CDecimalSettings::GetHeightDecimalPlaces);
    // The header is drawn here even with tag labels, unlike in DrawRegionsTable.
    table.NameColumn(c.Labels(table), true);
    if (table.Shows("ExPosition"))
        table.Column("Pos.", false, c.Field(13));
    if (table.Shows("ExFWHM"))
        table.Column("FWHM", true, c.Field(12));
    if (table.Shows("ExArea"))
        table.Column("Height", true, c.Of([n](const CQuantRegion& r) {
            return CAnnotationTable::Number(r.GetPeakToPeakHeight(), n);
        }));
    if (table.Shows("ExConcentration"))
        table.Column("P-P At%", true, c.Field(17));
    return 0;
}

// Same return values as DrawRegionsTable. Heights and ratios have a fixed two decimals here,
// whatever the application's settings.
int CAnnotate::DrawRatioTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    if (!block || block->GetNumberOfRegions() == 0)
        return 1;
    CAnnotationTable table(m_command, "annot ratio", transform, dc);
    if (!table.IsOpen())
        return 0;
    const std::vector<const CQuantRegion*> rows = Rows(*block);
    const RegionCells c{*block, rows, Mapping(transform)};
    table.NameColumn(c.Labels(table), true);
    if (table.Shows("InBGType"))
        table.Column("BG Type", false, c.Background());
    if (table.Shows("ExPosition"))
        table.Column("Pos.", false, c.Field(13));
    if (table.Shows("InStDevPosition"))
        table.Column("Pos. StDev", true, c.Field(20));
    if (table.Shows("ExFWHM"))
        table.Column("FWHM", true, c.Field(12));
    if (table.Shows("InStDevFWHM"))
        table.Column("FWHM StDev", true, c.Field(21));
    if (table.Shows("ExArea"))
        table.Column("Height", false, c.Of([](const CQuantRegion& r) {
            return CAnnotationTable::Number(r.GetPeakToPeakHeight(), 2);
        }));
    if (table.Shows("ExConcentration")) {
        // The reference is region 0 of the block, not the first displayed row as in
        // DrawRegionsTable. With a height of 150 there, a region of height 300 reads 2.00.
        const CQuantRegion* first = block->GetRegion(0);
        double reference = first ? first->GetPeakToPeakHeight() : 0.0;
        // Written as a negated comparison so that a NaN height is caught along with zero and
        // negative ones. Dividing by 1 then shows the plain heights in the ratio column.
        if (!(reference >= 1e-200))
            reference = 1.0;
        table.Column("Ratio", false, c.Of([reference](const CQuantRegion& r) {
            return CAnnotationTable::Number(r.GetPeakToPeakHeight() / reference, 2);
        }));
    }
    return 0;
}

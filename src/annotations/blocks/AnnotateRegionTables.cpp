// CAnnotate: the regions table, its differential form and the ratio table,
// one row per quantification region of the block.
#include "annotations/Annotate.h"

#include "annotations/AnnotationTable.h"
#include "geometry/BlockTransform.h"
#include "quant/QuantRegion.h"
#include "settings/DecimalSettings.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <functional>
#include <initializer_list>

namespace {

// The block's regions in display order; null where an index yields none.
std::vector<const CQuantRegion*> Rows(const CVamasBlock& block)
{
    // The pointers are borrowed from the block, so the rows hold good only while its regions stay
    // in place. A null is kept rather than dropped, so that columns built from these rows have the
    // same number of cells in the same order.
    std::vector<int> order;
    block.GetRegionOrder(order);
    std::vector<const CQuantRegion*> rows;
    rows.reserve(order.size());
    for (const int index : order)
        rows.push_back(block.GetRegion(index));
    return rows;
}

// Turns the regions into columns of cell texts. Its columns are built through Of, so cell i
// belongs to rows[i] whatever the column. The block and the rows are held by reference and have to
// outlive the object; RegionTable keeps both until `columns` has returned.
struct RegionCells {
    const CVamasBlock& block;
    const std::vector<const CQuantRegion*>& rows;
    // Empty when the table is drawn through a transform that is no CBlockTransform.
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
    std::vector<std::string> Field(int code) const
    {
        // Codes 13 and 12 are those of kPosition and kFwhm. In a block of time bins only these two
        // get a conversion from time bin to mass; for other codes or blocks to_mass stays an empty
        // function.
        const bool with_block = code == 12 || code == 13;
        CQuantRegion::AbscissaMapping to_mass;
        if (with_block && block.IsToFTimeBinSpectrum())
            to_mass = [this](double t) { return block.TimeBinToMass(t); };
        return Of([&](const CQuantRegion& r) {
            std::string text;
            r.GetFieldTextForReport(code, text, mapping, to_mass);
            return text;
        });
    }
    std::vector<std::string> Labels(const CAnnotationTable& table) const
    {
        // Code 9 takes the place of code 0 as the row's name when the command has USE_TAG_LABEL.
        return Field(table.Has("USE_TAG_LABEL") ? 9 : 0);
    }
    std::vector<std::string> Background() const
    {
        return Of([](const CQuantRegion& r) {
            std::string label;
            // The call fills the label and also returns a code. At 60 the region's tag follows
            // after a space, so label "A" with tag "B" becomes "A B".
            if (r.GetBackgroundLabel(label) == 60)
                label += " " + r.GetTag();
            return label;
        });
    }
};

// A column of one report field, shown by its switch.
struct FieldColumn {
    const char* header;
    const char* shown_by;
    bool header_counts;
    // Handed to GetFieldTextForReport through RegionCells::Field.
    int code;
};

// Shared by the tables below, so that a column keeps its header, switch and code in each of them.
// Codes 13 and 12 are also tested in Field, so a change here has to be made there too.
constexpr FieldColumn kPosition{"Pos.", "ExPosition", false, 13};
constexpr FieldColumn kPositionStDev{"Pos. StDev", "InStDevPosition", true, 20};
constexpr FieldColumn kFwhm{"FWHM", "ExFWHM", true, 12};
constexpr FieldColumn kFwhmStDev{"FWHM StDev", "InStDevFWHM", true, 21};

void Fields(CAnnotationTable& table, const RegionCells& c, std::initializer_list<FieldColumn> columns)
{
    // Columns come in the order of the list, and the texts of a column are made only when its
    // switch is on.
    for (const FieldColumn& f : columns)
        if (table.Shows(f.shown_by))
            table.Column(f.header, f.header_counts, c.Field(f.code));
}

CQuantRegion::AbscissaMapping Mapping(const CTransform& transform)
{
    // The pointer form of the cast gives null for another kind of transform instead of throwing,
    // and the mapping is then empty.
    if (const auto* block_transform = dynamic_cast<const CBlockTransform*>(&transform))
        return CQuantRegion::DisplayMapping(*block_transform);
    return {};
}


// Opens a region table of `kind` and hands it with its cells to `columns`;
// 1 without a block or without regions, else 0.
int RegionTable(const CVamasBlock* block, const std::string& command, const char* kind, const CTransform& transform,
                qx::CDrawContext* dc, const std::function<void(CAnnotationTable&, const RegionCells&)>& columns)
{
    if (!block || block->GetNumberOfRegions() == 0)
        return 1;
    CAnnotationTable table(command, kind, transform, dc);
    // A table that does not open still counts as success, so a result of 0 does not tell the
    // caller that anything was drawn.
    if (!table.IsOpen())
        return 0;
    const std::vector<const CQuantRegion*> rows = Rows(*block);
    columns(table, RegionCells{*block, rows, Mapping(transform)});
    return 0;
}

}  // namespace

int CAnnotate::DrawRegionsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    const auto columns = [](CAnnotationTable& table, const RegionCells& c) {
        // These decimals serve the ratio, height, signal-to-noise and noise columns; the columns
        // made by Fields take their text from the regions.
        const int n = CAnnotationTable::Decimals(&CDecimalSettings::GetConcentrationDecimalPlaces);
        table.NameColumn(c.Labels(table), !table.Has("USE_TAG_LABEL"));
        Fields(table, c, {kPosition, kPositionStDev, kFwhm, kFwhmStDev, {"RSF", "InRSF", false, 1}});
        if (table.Shows("InBGType"))
            table.Column("BG Type", false, c.Background());
        Fields(table, c, {{"Area", "ExArea", false, 10}, {"Area StDev", "InStDevArea", true, 11},
                          {"Area %Rel Err", "InRelErrArea", true, 19}, {"At%", "ExConcentration", false, 14}});
        if (table.Shows("InAtomStDev"))
            table.Column("%StDev", false, c.Of([](const CQuantRegion& r) {
                std::string text;
                r.GetConcentrationStdDevText(text);
                return text;
            }));
        if (table.Shows("InRatio")) {
            // The divisor is the concentration of the first region in display order. With
            // concentrations 20 and 50 the column reads 1 and 2.5. If that first row is null or
            // its value is not above 1e-200, each region shows N/A instead of a division by zero.
            const double reference = !c.rows.empty() && c.rows[0] ? c.rows[0]->GetConcentration() : 0.0;
            table.Column("Ratio", false, c.Of([&](const CQuantRegion& r) {
                return reference > 1e-200 ? CAnnotationTable::Number(r.GetConcentration() / reference, n)
                                          : std::string("N/A");
            }));
        }
        // Makes a column of numbers from one value per region. The parameter is a plain function
        // pointer, so only lambdas without captures can be passed.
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
        // The noise is the square root of the background at the peak: 100 gives 10. A negative
        // background is raised to 0 first, as its root would be NaN.
        if (table.Shows("InBgNoise"))
            table.Column("Bg N", false,
                         number([](const CQuantRegion& r) { return std::sqrt(std::max(0.0, r.m_peak_background)); }));
    };
    return RegionTable(block, m_command, "annot regions", transform, dc, columns);
}

int CAnnotate::DrawDifferentialRegionsTable(const CVamasBlock* block, const CTransform& transform,
                                            qx::CDrawContext* dc) const
{
    const auto columns = [](CAnnotationTable& table, const RegionCells& c) {
        const int n = CAnnotationTable::Decimals(&CDecimalSettings::GetHeightDecimalPlaces);
        table.NameColumn(c.Labels(table), true);
        Fields(table, c, {kPosition, kFwhm});
        // Here the area switch governs the peak-to-peak height, and the concentration switch below
        // governs field 17.
        if (table.Shows("ExArea"))
            table.Column("Height", true, c.Of([n](const CQuantRegion& r) {
                return CAnnotationTable::Number(r.GetPeakToPeakHeight(), n);
            }));
        if (table.Shows("ExConcentration"))
            table.Column("P-P At%", true, c.Field(17));
    };
    return RegionTable(block, m_command, "annot regions", transform, dc, columns);
}

int CAnnotate::DrawRatioTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    const auto columns = [](CAnnotationTable& table, const RegionCells& c) {
        table.NameColumn(c.Labels(table), true);
        if (table.Shows("InBGType"))
            table.Column("BG Type", false, c.Background());
        Fields(table, c, {kPosition, kPositionStDev, kFwhm, kFwhmStDev});
        if (table.Shows("ExArea"))
            table.Column("Height", false, c.Of([](const CQuantRegion& r) {
                return CAnnotationTable::Number(r.GetPeakToPeakHeight(), 2);
            }));
        if (table.Shows("ExConcentration")) {
            // The divisor is the region at index 0, wherever the display order puts its row.
            // Heights 400 and 100 give 1 and 0.25. The negated test also catches NaN; the divisor
            // then becomes 1, so the column shows the heights themselves rather than N/A.
            const CQuantRegion* first = c.block.GetRegion(0);
            double reference = first ? first->GetPeakToPeakHeight() : 0.0;
            if (!(reference >= 1e-200))
                reference = 1.0;
            table.Column("Ratio", false, c.Of([reference](const CQuantRegion& r) {
                return CAnnotationTable::Number(r.GetPeakToPeakHeight() / reference, 2);
            }));
        }
    };
    return RegionTable(block, m_command, "annot ratio", transform, dc, columns);
}

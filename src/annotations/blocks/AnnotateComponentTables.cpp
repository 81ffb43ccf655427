// CAnnotate: the components table, the table of components with a
// sensitivity factor and the component-index table.
#include "annotations/Annotate.h"

#include "annotations/AnnotationTable.h"
#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/blocks/BlockConcentrations.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <functional>

namespace {

// The double modulo brings any index, negative ones included, into the 16 entries: 17 gives entry
// 1 and -1 gives entry 15. A null palette gives colour 0. The palette must hold at least 16
// colours.
qx::COLORREF PaletteEntry(const qx::COLORREF* palette, int index)
{
    return palette ? palette[((index % 16) + 16) % 16] : qx::COLORREF(0);
}

// The rows of a table: component numbers, and the block transform their
// report texts are given through.
struct CompCells {
    // All three members are references, so the row list and the block transform have to be locals
    // that outlive this object.
    const CVamasBlock& block;
    const std::vector<int>& rows;
    const CBlockTransform& transform;

    // Makes one cell per row, left empty for a number without a component, so that cells, labels
    // and colour lists keep matching by position. The component's number is passed on too, for
    // texts that depend on the number and not on the component's contents.
    std::vector<std::string> Of(const std::function<std::string(const CComponent&, int number)>& text,
                                bool trimmed) const
    {
        std::vector<std::string> cells;
        cells.reserve(rows.size());
        for (const int number : rows) {
            const CComponent* c = block.GetComponent(number);
            std::string cell = c ? text(*c, number) : std::string();
            cells.push_back(trimmed ? qx::TrimLeft(cell) : cell);
        }
        return cells;
    }
    std::vector<std::string> Field(int code, bool trimmed) const
    {
        return Of(
            [&](const CComponent& c, int) {
                std::string text;
                c.GetFieldTextForReport(code, text, transform);
                return text;
            },
            trimmed);
    }
};

}  // namespace

// Finds the palette index for a constraint cell from the component that the constraint links to.
// The component's own number comes back when the component, the constraint code or, with
// by_comp_index, the link target is unknown.
int CAnnotate::GetConstraintColourIndex(const CVamasBlock* block, int code, int number, int by_comp_index)
{
    const CComponent* c = block ? block->GetComponent(number) : nullptr;
    if (!c)
        return number;
    int linked = 0;
    if (code == CComponent::ROW_AREA_CONSTRAINT)
        linked = c->GetAreaLinkIndex();
    else if (code == CComponent::ROW_FWHM_CONSTRAINT)
        linked = c->GetFwhmLinkIndex();
    else if (code == CComponent::ROW_POSITION_CONSTRAINT)
        linked = c->GetPositionLinkIndex();
    else
        return number;
    // The negative result tells DrawComponentRows that there is no link, and the cell is then
    // drawn in the annotation's own colour.
    if (linked < 0)
        return -1;
    if (by_comp_index) {
        const CComponent* target = block->GetComponent(linked);
        if (!target)
            return number;
        const int index = target->GetCompIndex();
        // A target index outside 0 to 15 takes entry 15, the same rule as for the name colours in
        // DrawComponentRows.
        return index >= 0 && index <= 15 ? index : 15;
    }
    // Held at the last entry: a link to component 20 gives 15.
    return linked > 15 ? 15 : linked;
}

// Draws both the full components table and the one limited to components with a sensitivity
// factor; `kind` and `rsf_only` are what tell them apart. Returns 1 without a block or components
// and 0 otherwise, also when the command is of another kind. Names, cells and colours are all
// built from the one list `rows`, which must not change once the first column is drawn.
int CAnnotate::DrawComponentRows(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                                 const qx::COLORREF* palette, int by_comp_index, const char* kind,
                                 bool rsf_only) const
{
    if (!block || block->GetNumberOfComponents() == 0)
        return 1;
    CAnnotationTable table(m_command, kind, transform, dc);
    if (!table.IsOpen())
        return 0;
    std::vector<int> order;
    // The last argument becomes 1 when an offset or ratio column is asked for, the two columns
    // that are computed against the first row.
    GetComponentOrder(*block, order, table.Has("InOffset") || table.Has("InRatio") ? 1 : 0);
    std::vector<int> rows;
    for (const int number : order) {
        const CComponent* c = block->GetComponent(number);
        // A number without a component is kept as an empty row in the full table but dropped from
        // the limited one, where a factor above 0 is required.
        if (!rsf_only || (c && c->GetRsf() > 0.0))
            rows.push_back(number);
    }
    // Kept as a local because the cells hold a reference to it, and the offset column uses it as
    // well.
    const CBlockTransform bt = CAnnotationTable::AsBlockTransform(transform);
    const CompCells cells{*block, rows, bt};
    const bool tags = table.Has("USE_TAG_LABEL");

    std::vector<qx::COLORREF> name_colours;
    for (const int number : rows) {
        const CComponent* c = block->GetComponent(number);
        int index = number;
        // By component index, a missing component or an index outside 0 to 15 takes entry 15.
        // Otherwise the component number is used and PaletteEntry wraps it, so component 16 has
        // the colour of component 0.
        if (by_comp_index) {
            const int comp_index = c ? c->GetCompIndex() : -1;
            index = comp_index >= 0 && comp_index <= 15 ? comp_index : 15;
        }
        name_colours.push_back(PaletteEntry(palette, index));
    }
    table.NameColumn(cells.Field(tags ? CComponent::ROW_TAG : CComponent::ROW_NAME, false), !tags, &name_colours);

    // The reference for offsets and ratios is the first row after ordering and filtering, so in
    // the limited table it is the first component that has a factor.
    const CComponent* first = rows.empty() ? nullptr : block->GetComponent(rows.front());
    if (table.Shows("ExPosition"))
        table.Column("Pos.", false, cells.Field(CComponent::ROW_POSITION, true));
    if (table.Shows("InOffset")) {
        const int n = CAnnotationTable::Decimals(&CDecimalSettings::GetPositionOutputDecimalPlaces);
        // Both positions go through ToDataX before they are subtracted, so the offset is in data
        // units. Positions of 284.8 and 286.3 there give an offset of 1.5 for the second, shown as
        // 1.50 with two decimals set.
        const double reference = first ? bt.ToDataX(first->GetPosition()) : 0.0;
        table.Column("Offset", false, cells.Of(
                                          [&](const CComponent& c, int) {
                                              const double offset = bt.ToDataX(c.GetPosition()) - reference;
                                              // Without a usable setting the offset gets four
                                              // decimals, which is why Number's own two-decimal
                                              // fallback is bypassed here.
                                              return n >= 0 && n <= 8 ? CAnnotationTable::Number(offset, n)
                                                                      : qx::Format("%.4lf", offset);
                                          },
                                          true));
    }
    if (table.Shows("ExFWHM"))
        table.Column("FWHM", true, cells.Field(CComponent::ROW_FWHM, true));
    if (table.Shows("ExLineShape"))
        table.Column("L.Sh.", false, cells.Field(CComponent::ROW_LINE_SHAPE, false));
    if (table.Shows("InRSF"))
        table.Column("RSF", false, cells.Field(CComponent::ROW_RSF, true));
    if (table.Shows("InTFMFP"))
        table.Column("T*MFP", false, cells.Of(
                                         [](const CComponent& c, int) {
                                             std::string text = qx::Format("%lg", c.GetCorrection());
                                             // "%lg" drops the decimal point of a whole number, so
                                             // 12 is shown as 12.00 while 1.25 stays as it is.
                                             if (text.find('.') == std::string::npos)
                                                 text += ".00";
                                             return text;
                                         },
                                         true));
    if (table.Shows("ExArea"))
        table.Column("Area", false, cells.Field(CComponent::ROW_AREA, true));
    if (table.Shows("ExConcentration"))
        table.Column("%Area", false, cells.Field(CComponent::ROW_PERCENT_CONC, false));
    if (table.Shows("InAtomStDev"))
        table.Column("%StDev", true, cells.Of(
                                         [](const CComponent& c, int) {
                                             std::string text;
                                             c.FormatPercentConcStdev(text);
                                             return text;
                                         },
                                         false));
    if (table.Shows("InRatio")) {
        const int n = CAnnotationTable::Decimals(&CDecimalSettings::GetConcentrationDecimalPlaces);
        // With %Area values of 40 and 10 the rows read 1 and 0.25, to n decimals. A reference of
        // 0, or no first component, turns the column into "N/A".
        const double reference = first ? first->GetPercentConc() : 0.0;
        table.Column("Ratio", false, cells.Of(
                                         [&](const CComponent& c, int) {
                                             return reference > 1e-200
                                                        ? CAnnotationTable::Number(c.GetPercentConc() / reference, n)
                                                        : std::string("N/A");
                                         },
                                         true));
    }
    // "Constr" is tested by plain presence, as it carries no Ex or In prefix; it adds four columns
    // at once.
    if (table.Has("Constr")) {
        const std::pair<const char*, int> constraints[] = {
            {"Pos Const", CComponent::ROW_POSITION_CONSTRAINT},
            {"FWHM Const", CComponent::ROW_FWHM_CONSTRAINT},
            {"Area Const", CComponent::ROW_AREA_CONSTRAINT}};
        for (const auto& [header, code] : constraints) {
            std::vector<qx::COLORREF> colours;
            for (const int number : rows) {
                // The cell takes the colour of the component it is tied to and not of its own row,
                // so a reader can match a constraint with a name in the first column. One colour
                // is pushed per row, because Column pairs colours and cells by position.
                const int index = GetConstraintColourIndex(block, code, number, by_comp_index);
                colours.push_back(index < 0 ? table.Colour() : PaletteEntry(palette, index));
            }
            table.Column(header, true, cells.Field(code, false), &colours);
        }
        // The letter is made from the component's number alone, and the cell has the colour of the
        // row's name.
        table.Column("Const Id.", true, cells.Of(
                                            [](const CComponent&, int number) {
                                                std::string letter;
                                                CComponent::GetLetterLabel(number, letter);
                                                return letter;
                                            },
                                            false),
                     &name_colours);
    }
    return 0;
}

int CAnnotate::DrawCompsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                              const qx::COLORREF* palette, int by_comp_index) const
{
    return DrawComponentRows(block, transform, dc, palette, by_comp_index, "annot comps", false);
}

// Differs from DrawCompsTable in the command it answers to and in leaving out components whose
// factor is not above 0.
int CAnnotate::DrawRsfCompsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                                 const qx::COLORREF* palette, int by_comp_index) const
{
    return DrawComponentRows(block, transform, dc, palette, by_comp_index, "annot rsfcomps", true);
}

// Draws one row for each component index from 0 to 15 that occurs in the block, with the
// concentrations of its components added up. Position, width and line shape come from the first
// component of that index. Rows are always coloured by index, so the last parameter has no name
// and is not used. Returns 1 without a block, settings or components.
int CAnnotate::DrawIndexCompsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                                   const qx::COLORREF* palette, int) const
{
    if (!block || !GetSettings() || block->GetNumberOfComponents() == 0)
        return 1;
    // Per index: its first component and the summed % concentrations.
    int first_of[16];
    double sum[16] = {};
    // -1 marks an index not met yet; 0 would not do, since 0 is a valid component number.
    std::fill(std::begin(first_of), std::end(first_of), -1);
    std::vector<int> rows;
    int lowest = 16;
    for (int i = 0; i < block->GetNumberOfComponents(); ++i) {
        const CComponent* c = block->GetComponent(i);
        const int k = c ? c->GetCompIndex() : -1;
        // Components without an index in 0 to 15 count neither as a row nor in a sum; the test
        // also keeps k within the two arrays.
        if (k < 0 || k > 15)
            continue;
        sum[k] += c->GetPercentConc();
        lowest = std::min(lowest, k);
        // Rows follow first appearance, not index order. Components with indices 2, 0, 2 and
        // concentrations 30, 50, 20 give rows for components 0 and 1, sums of 50 for both indices,
        // and 0 as the lowest index.
        if (first_of[k] < 0) {
            first_of[k] = i;
            rows.push_back(i);
        }
    }
    CAnnotationTable table(m_command, "annot indexcomps", transform, dc);
    if (!table.IsOpen())
        return 0;
    // The table is open but has no usable index, so a notice stands in the header cell in place of
    // the columns. Leaving here also guarantees that `lowest` is below 16 when it is used to read
    // `sum`.
    if (rows.empty()) {
        table.HeaderText("Table for Comp Indices >= 0");
        return 1;
    }
    const CBlockTransform bt = CAnnotationTable::AsBlockTransform(transform);
    const CompCells cells{*block, rows, bt};
    const bool tags = table.Has("USE_TAG_LABEL");
    std::vector<qx::COLORREF> colours;
    // No null test is needed, as the loop above stored only numbers whose component was found.
    for (const int number : rows)
        colours.push_back(PaletteEntry(palette, block->GetComponent(number)->GetCompIndex()));
    table.NameColumn(cells.Of(
                         [&](const CComponent& c, int) {
                             std::string text;
                             c.GetFieldTextForReport(tags ? CComponent::ROW_TAG : CComponent::ROW_NAME, text, bt);
                             // A name is preceded by its index, as in "[2]" followed by the name;
                             // a tag is shown alone.
                             return tags ? text : qx::Format("[%d]", c.GetCompIndex()) + text;
                         },
                         false),
                     !tags, &colours);
    // Position, width and line shape are hidden by default in this table and need an In switch,
    // whereas the components table shows them until an Ex switch is given.
    if (table.Shows("InPosition"))
        table.Column("Pos.", false, cells.Field(CComponent::ROW_POSITION, true), &colours);
    if (table.Shows("InFWHM"))
        table.Column("FWHM", true, cells.Field(CComponent::ROW_FWHM, true), &colours);
    if (table.Shows("InLineShape"))
        table.Column("L.Sh.", false, cells.Field(CComponent::ROW_LINE_SHAPE, false), &colours);
    const int n = CAnnotationTable::Decimals(&CDecimalSettings::GetConcentrationDecimalPlaces);
    // With a setting outside 0 to 8 the %Area and ratio cells stay empty here, instead of falling
    // back to two decimals.
    const bool numbers = n >= 0 && n <= 8;
    // Ratios refer to the lowest index present, wherever its row stands: with sums of 25 for index
    // 1 and 75 for index 3, the rows read 1 and 3.
    const double base = sum[lowest];
    // Looks the value up by the component index of the row's component, so a row gets the total of
    // its whole index and not its first component's share.
    auto per_index = [&](const std::function<double(int)>& value) {
        return cells.Of(
            [&](const CComponent& c, int) {
                return numbers ? CAnnotationTable::Number(value(c.GetCompIndex()), n) : std::string();
            },
            false);
    };
    if (table.Shows("ExConcentration"))
        table.Column("%Area", false, per_index([&](int k) { return sum[k]; }), &colours);
    // A base of 0 gives a ratio of 0 here, where the components table writes "N/A".
    if (table.Shows("InRatio"))
        table.Column("Ratio", false, per_index([&](int k) { return base > 1e-200 ? sum[k] / base : 0.0; }), &colours);
    return 0;
}

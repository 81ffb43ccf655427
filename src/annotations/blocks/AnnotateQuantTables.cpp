// CAnnotate: the quantification tables, whose rows are the quantification
// results of the active browser's selection (or of the annotated block with
// "active").
#include "annotations/Annotate.h"

#include "annotations/AnnotateQuantRows.h"
#include "annotations/AnnotationQuantSource.h"
#include "annotations/AnnotationTable.h"
#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"
#include "quant_report/QuantRowCollector.h"
#include "quant_report/StandardReportColumns.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace annotate_quant {

// Returns a reference so that SetQuantTableSource can assign through it. The pointer is null until
// then and is tested before each use; it is not owned here, so the source must stay alive while it
// is set.
IAnnotationQuantSource*& Source()
{
    static IAnnotationQuantSource* source = nullptr;
    return source;
}

// Fetches the browser's selection and the title of the variable column, and decides whether the
// block gets a table at all. On false the two outputs may already have been changed and should not
// be used.
bool Prepare(const CVamasBlock* block, bool active, QuantSelection& selection, std::string& title)
{
    IAnnotationQuantSource* source = Source();
    if (source == nullptr || !source->GetBrowserSelection(selection) || selection.file == nullptr)
        return false;
    // A missing or blank label ends up as "Variable", so the column has a heading in every case.
    if (!selection.file->GetLabelVariableName(title))
        title.clear();
    title = qx::Trim(title);
    if (title.empty())
        title = "Variable";
    // A table asked for with "active" is about the block itself, so it need not be the browser's
    // active one.
    if (active)
        return true;
    const CVamasBlock* active_block = nullptr;
    if (!source->GetBrowserActiveBlock(active_block))
        return false;
    const CDisplaySettings* settings = GetDisplaySettings();
    // Otherwise the table belongs to the browser's active block only, which keeps the same
    // selection from being repeated on others. While m_emf_all_in_progress is set that restriction
    // is lifted.
    return active_block == block || (settings != nullptr && settings->m_emf_all_in_progress);
}

}  // namespace annotate_quant

namespace {

constexpr int kRegionRow = 1;

// Gives one cell for each row. With regions_only the other rows get an empty cell rather than
// none, so the column stays in line with its neighbours.
std::vector<std::string> Cells(const QuantRows& rows, int column, bool regions_only = false)
{
    std::vector<std::string> cells;
    cells.reserve(rows.size());
    for (const CBrowserQuantInfo& row : rows) {
        std::string text;
        if (!regions_only || row.GetKind() == kRegionRow)
            row.GetColumnText(column, text);
        cells.push_back(text);
    }
    return cells;
}

qx::COLORREF PaletteEntry(const qx::COLORREF* palette, int index, qx::COLORREF fallback)
{
    // Adding 16 before the second remainder brings negative indices into range: -1 gives 15, and
    // 17 gives 1.
    return palette ? palette[((index % 16) + 16) % 16] : fallback;
}

}  // namespace

// Setting null switches these tables off, as Prepare then fails.
void CAnnotate::SetQuantTableSource(IAnnotationQuantSource* source) { annotate_quant::Source() = source; }

int CAnnotate::DrawQuantTable(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                              const qx::COLORREF* palette, int by_comp_index) const
{
    return DrawQuantKind(QuantKind::Comps, block, transform, dc, palette, by_comp_index);
}

// No palette is needed: names are coloured only for the Comps and All kinds.
int CAnnotate::DrawQuantBasicTable(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    return DrawQuantKind(QuantKind::Basic, block, transform, dc, nullptr, 0);
}

int CAnnotate::DrawQuantAllTable(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                                 const qx::COLORREF* palette, int by_comp_index) const
{
    return DrawQuantKind(QuantKind::All, block, transform, dc, palette, by_comp_index);
}

int CAnnotate::DrawQuantTagTable(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    // The dispatcher matched only "annot quant tag"; the next letter chooses regions ("r") or
    // components ("c"). Anything else draws nothing.
    const std::string command = qx::TrimLeft(m_command);
    if (command.rfind("annot quant tagr", 0) == 0)
        return DrawQuantKind(QuantKind::TagRegions, block, transform, dc, nullptr, 0);
    if (command.rfind("annot quant tagc", 0) == 0)
        return DrawQuantKind(QuantKind::TagComps, block, transform, dc, nullptr, 0);
    return 0;
}

// Shared by all the quantification tables: the kind decides which rows are collected and which
// columns may appear, while the command's words switch single columns. Each column gets one cell
// per row, so the rows must be final before the first column is added.
int CAnnotate::DrawQuantKind(QuantKind kind, CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                             const qx::COLORREF* palette, int by_comp_index) const
{
    if (block == nullptr || dc == nullptr)
        return 0;
    // Only the All kind honours "active"; in the others the word has no effect.
    const bool active = kind == QuantKind::All && m_command.find("active") != std::string::npos;
    QuantSelection selection;
    std::string title;
    if (!annotate_quant::Prepare(block, active, selection, title))
        return 0;

    const CBlockTransform bt = CAnnotationTable::AsBlockTransform(transform);
    // The selection is handed over here and must not be read afterwards.
    const CQuantRowCollector collector(std::move(selection));
    QuantRows rows;
    // The modes are those of the profile table: 0 for all items, 1 for regions, 2 for components.
    switch (kind) {
    case QuantKind::Comps: collector.CollectQuantRows(true, 2, bt, rows, false); break;
    case QuantKind::Basic: collector.CollectQuantRows(true, 1, bt, rows, false); break;
    case QuantKind::All: collector.CollectQuantRows(true, 0, bt, rows, false, active ? block : nullptr); break;
    case QuantKind::TagRegions:
    case QuantKind::TagComps: {
        QuantRows regions, components;
        collector.CollectTaggedQuantRows(bt, regions, components);
        if (kind == QuantKind::TagRegions) {
            rows = std::move(regions);
        } else {
            QuantRows matched;
            CQuantRowCollector::MatchQuantRows(matched, regions, components);
            for (CBrowserQuantInfo& row : matched) {
                std::string concentration;
                row.GetColumnText(CONCENTRATION, concentration);
                // Components without a matching region are recognised by the text of their
                // concentration cell. The comparison is exact, so a change of that wording would
                // let those rows into the table.
                if (concentration != "No Match")
                    rows.push_back(std::move(row));
            }
        }
        break;
    }
    }
    // Indexed by the value of kind, so the words must stay in the order of the QuantKind
    // enumerators.
    const char* kind_words[] = {"annot quant", "annot quant basic", "annot quant all", "annot quant tagr",
                                "annot quant tagc"};
    CAnnotationTable table(m_command, kind_words[static_cast<int>(kind)], transform, dc);
    if (!table.IsOpen() || rows.empty())
        return 0;

    // The table is about one block, so its identifier replaces the variable's label. A name of 25
    // bytes is cut to 20 and ends up 23 long with the dots.
    if (active) {
        title = qx::Trim(block->GetBlockIdentifier());
        if (title.size() > 20)
            title = title.substr(0, 20) + "...";
    }
    if (table.Shows("ExVariable"))
        table.TextColumn(title, title, Cells(rows, VARIABLE), nullptr, false, false);

    // Names, coloured by component in the component kinds.
    std::vector<qx::COLORREF> colours;
    int drawn_components = 0;
    for (const CBrowserQuantInfo& row : rows) {
        qx::COLORREF colour = table.Colour();
        const bool component = row.GetKind() != kRegionRow;
        if (component && (kind == QuantKind::Comps || kind == QuantKind::All)) {
            // A component without a colour index takes entry 15.
            const int index = row.GetColourIndex() < 0 ? 15 : row.GetColourIndex();
            // The row's own index has priority; without by_comp_index only an "active" table
            // colours its components, by their order of appearance.
            if (by_comp_index)
                colour = PaletteEntry(palette, index, colour);
            else if (active)
                colour = PaletteEntry(palette, drawn_components, colour);
        }
        // Counted after use, so the first component gets entry 0. Components without a name do not
        // use up a colour.
        if (component && !row.GetName().empty())
            ++drawn_components;
        colours.push_back(colour);
    }
    const bool tags = table.Has("USE_TAG_LABEL");
    table.TextColumn("Name", kind == QuantKind::Basic ? "Name" : " Name", Cells(rows, tags ? TRANSITION_TAG : NAME),
                     &colours, true, true);

    const bool basic = kind == QuantKind::Basic;
    const bool tag = kind == QuantKind::TagRegions || kind == QuantKind::TagComps;
    const bool all = kind == QuantKind::All;
    if (table.Shows("ExPosition"))
        table.Column("Pos.", false, Cells(rows, POSITION));
    if (table.Shows("InFWHM"))
        table.Column("FWHM", true, Cells(rows, FWHM));
    if (kind == QuantKind::Comps && table.Shows("ExLineShape"))
        table.Column("L.Sh.", " L.Sh.", Cells(rows, LINE_SHAPE), nullptr, true);
    if (!tag && table.Shows("InLibRSF"))
        table.Column("Lib RSF", basic ? " Lib RSF" : nullptr, Cells(rows, UNCORRECTED_RSF), nullptr, true);
    if (table.Shows("InRSF"))
        table.Column("RSF", false, Cells(rows, RSF));
    if (!tag && table.Shows("InPkHeight"))
        table.Column("Height", basic ? " Height" : nullptr, Cells(rows, PEAK_PLUS), nullptr, true);
    if (!tag && table.Shows("InPkToPk"))
        table.Column(all ? "PkToPK" : "PkToPk", basic ? " PkToPk" : nullptr, Cells(rows, PEAK_TO_PEAK), nullptr,
                     true);
    // The background type is read from the line shape column, and only for regions; component rows
    // stay blank so that no line shape appears under this heading.
    if (basic && table.Shows("InBGType"))
        table.Column("BG Type", false, Cells(rows, LINE_SHAPE, true));
    if (table.Shows("ExArea"))
        table.Column("Area", false, Cells(rows, AREA));
    if (!tag && table.Shows("InConcPkToPk"))
        table.Column("%PkToPK", basic ? " %PkToPK" : nullptr, Cells(rows, PEAK_TO_PEAK_CONC), nullptr, true);
    if (table.Shows("ExConcentration")) {
        table.Column("At%", false, Cells(rows, CONCENTRATION));
        // The deviation column depends on the concentration being shown, and the Comps kind has
        // none.
        if (kind != QuantKind::Comps) {
            const std::vector<std::string> deviations = Cells(rows, ERROR_BAR);
            bool any = false;
            // One cell with more than blanks is enough to set the flag passed to the column.
            for (const std::string& cell : deviations)
                any = any || !qx::Trim(cell).empty();
            table.Column(tag ? "%StDev" : "Std Dev", basic ? " Std Dev" : nullptr, deviations, nullptr, any);
        }
    }
    if (table.Shows("InAvMass"))
        table.Column("Av Mass", false, Cells(rows, MASS));
    if (table.Shows("InMassConc"))
        table.Column("Wt%", false, Cells(rows, MASS_CONC));
    // Reports success once the table is open and has rows, even if the command has switched off
    // single columns.
    return 1;
}

// CAnnotate::Draw: recognises a command's kind and hands the annotation to
// the drawer of that kind.
#include "annotations/Annotate.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <string_view>

namespace {

// Table kinds in the order they are tested: a kind whose text begins another
// kind's text comes after it.
constexpr const char* kTableKinds[] = {
    "annot regions",         "annot ratio",         "annot auger",          "annot comps",
    "annot rsfcomps",        "annot indexcomps",    "annot quant tag",      "annot quant basic",
    "annot quant all",       "annot profile all",   "annot profile regions", "annot profile comps",
    "annot quant",
};

// The concentration column of the quantification rows.
constexpr int kProfileDefaultColumn = 6;

// The substr length is clamped to the text, so a command shorter than the kind compares unequal
// instead of failing. Only the beginning counts: "annot quantities" also begins with "annot
// quant".
bool Begins(std::string_view text, std::string_view kind) { return text.substr(0, kind.size()) == kind; }

}  // namespace

// Returns what the chosen drawer returns, or 0 when no kind matches. The flags tables and texts
// each switch off one group of kinds; with tables zero a table command falls through to the text
// tests, matches none of them and ends in 0.
int CAnnotate::Draw(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                    const qx::COLORREF* palette, int tables, int by_comp_index, int texts)
{
    const std::string_view command = qx::TrimView(m_command);
    if (tables) {
        // The first match wins. "annot quant basic" must meet its own entry before the bare "annot
        // quant", which would otherwise take it.
        for (const char* kind : kTableKinds) {
            if (!Begins(command, kind))
                continue;
            const std::string_view k(kind);
            if (k == "annot regions") {
                // The block is asked for its spectrum type here, so it has to be tested before the
                // choice; the other kinds hand a null block on to their drawer.
                if (!block)
                    return 1;
                return block->IsDifferentialSpectrum() ? DrawDifferentialRegionsTable(block, transform, dc)
                                                       : DrawRegionsTable(block, transform, dc);
            }
            if (k == "annot ratio")
                return DrawRatioTable(block, transform, dc);
            // "annot auger" goes to the differential table, which draws
            // only "annot regions".
            if (k == "annot auger")
                return DrawDifferentialRegionsTable(block, transform, dc);
            if (k == "annot comps")
                return DrawCompsTable(block, transform, dc, palette, by_comp_index);
            if (k == "annot rsfcomps")
                return DrawRsfCompsTable(block, transform, dc, palette, by_comp_index);
            if (k == "annot indexcomps")
                return DrawIndexCompsTable(block, transform, dc, palette, by_comp_index);
            if (k == "annot quant tag")
                return DrawQuantTagTable(block, transform, dc);
            if (k == "annot quant basic")
                return DrawQuantBasicTable(block, transform, dc);
            if (k == "annot quant all")
                return DrawQuantAllTable(block, transform, dc, palette, by_comp_index);
            // The first argument (0, 1 or 2) picks all items, regions or components. The column is
            // only the fallback for a command that names no other quantity.
            if (k == "annot profile all")
                return DrawProfileTable(0, kProfileDefaultColumn, block, transform, dc, palette, by_comp_index);
            if (k == "annot profile regions")
                return DrawProfileTable(1, kProfileDefaultColumn, block, transform, dc, palette, by_comp_index);
            if (k == "annot profile comps")
                return DrawProfileTable(2, kProfileDefaultColumn, block, transform, dc, palette, by_comp_index);
            // Only "annot quant" is left at this point. A kind added to the list without its own
            // test above would be drawn as this table.
            return DrawQuantTable(block, transform, dc, palette, by_comp_index);
        }
    }
    if (!texts)
        return 0;
    // The special text kinds all begin with "annot text", so they are tested before that general
    // prefix.
    if (Begins(command, "annot text peak"))
        return DrawPeakLabel(block, transform, dc);
    if (Begins(command, "annot text formula"))
        return DrawFormulaText(block, transform, dc);
    if (Begins(command, "annot text chemformula"))
        return DrawChemFormula(block, transform, dc, palette, by_comp_index);
    if (Begins(command, "annot text wrap"))
        return DrawWrappedText(block, transform, dc);
    if (Begins(command, "annot text"))
        return DrawPlainText(block, transform, dc);
    return 0;
}

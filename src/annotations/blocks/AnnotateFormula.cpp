// CAnnotate: formula and chemical-formula annotations and the two builders
// of empirical formulas (from a block's regions and from quantification
// result rows).
#include "annotations/Annotate.h"

#include "annotations/AnnotateQuantRows.h"
#include "annotations/AnnotateTextSetup.h"
#include "annotations/AnnotateTokens.h"
#include "annotations/AnnotationQuantSource.h"
#include "annotations/AnnotationTable.h"
#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant_report/QuantRowCollector.h"
#include "quant_report/StandardReportColumns.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <utility>

using namespace annotate_tokens;

namespace {

// The builders write one of these strings into the output first and overwrite it on success, so an
// early return leaves the advice to be shown as the annotation's text.
constexpr const char* kDefineTags = "Please define formula using TAG strings.";
constexpr const char* kSelectBlocks = "Please select one or more VAMAS blocks.";

// One element of a formula: its name and amount.
struct Entry {
    std::string name;
    // Zero marks an entry without an amount: it stays zero through the normalisation and is left
    // out of the formula.
    double value = 0.0;
};

// Reads a tag: the name before its first "*" (all of it without one); a
// "*" makes the entry the reference, and a number after it the factor.
void ReadTag(const std::string& tag, std::string& name, bool& reference, double& factor)
{
    // For "O 1s*2" the name becomes "O 1s", the entry is the reference and the factor is 2. A bare
    // "*" leaves factor as the caller had it, possibly set by an earlier tag.
    const std::size_t star = tag.find('*');
    reference = star != std::string::npos;
    name = qx::Trim(std::string_view(tag).substr(0, star));
    double f = 0.0;
    if (reference && qx::Scan(tag.c_str() + star, "* %lg", &f) == 1)
        factor = f;
}

// Normalises to the reference and writes the formula; false (with `text`
// set to advice) when the reference is too low.
bool Normalise(std::vector<Entry>& entries, std::size_t reference, double factor, std::string& text)
{
    // The entries must not be empty and reference must be a valid index. The base is copied before
    // the loop because the loop overwrites the reference's own value too.
    const double base = entries[reference].value;
    // The negated comparison also turns away a value that is not a number, which a plain "less
    // than" would let through to the division.
    if (!(base >= 1e-200)) {
        text = entries[reference].name + " peak above background is too low.";
        return false;
    }
    // With amounts 30 and 10, the second being the reference with factor 2, the results are 30 * 2
    // / 10 = 6 and 10 * 2 / 10 = 2: the reference always ends up at the factor.
    for (Entry& e : entries)
        e.value = e.value * factor / base;
    return true;
}

}  // namespace

// Takes each region's concentration as the amount and its tag as the name. Without a "*" in any
// tag the first region is the reference with factor 1; with several, the last one wins.
void CAnnotate::BuildRegionFormula(const CVamasBlock* block, std::string& text)
{
    text = kDefineTags;
    if (!block || block->GetNumberOfRegions() == 0)
        return;
    std::vector<Entry> entries;
    std::size_t reference = 0;
    double factor = 1.0;
    for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
        const CQuantRegion* region = block->GetRegion(i);
        Entry e;
        bool is_reference = false;
        if (region) {
            ReadTag(region->GetTag(), e.name, is_reference, factor);
            e.value = region->GetConcentration();
        }
        // The size before the push is the index this entry is about to get.
        if (is_reference)
            reference = entries.size();
        entries.push_back(std::move(e));
    }
    if (!Normalise(entries, reference, factor, text))
        return;
    std::string formula;
    // Names and amounts follow each other without a separator, three significant digits each: C at
    // 1 and O at 0.5 give "C*1O*0.5". Entries at or below the threshold are skipped.
    for (const Entry& e : entries)
        if (e.value > 1e-200)
            formula += e.name + qx::Format("*%.3lg", e.value);
    if (!formula.empty())
        text = formula;
}

// Collects the rows, copies the few fields the formula needs into plain QuantRow records and
// leaves the arithmetic to FormulaFromRows. The text is the selection advice whenever the source,
// the file or the rows are lacking.
void CAnnotate::BuildQuantFormula(const CTransform& transform, const CVamasBlock* block, std::string& text,
                                  int by_comp_index)
{
    text = kSelectBlocks;
    // Regions free of components and all components, whatever their
    // sensitivity factor, of the active browser's selection or of `block`.
    IAnnotationQuantSource* source = annotate_quant::Source();
    QuantSelection selection;
    if (source == nullptr || !source->GetBrowserSelection(selection) || selection.file == nullptr)
        return;
    // The selection is moved into the collector and must not be read after this line.
    const CQuantRowCollector collector(std::move(selection));
    QuantRows collected;
    const int count = collector.CollectQuantRows(true, 6, CAnnotationTable::AsBlockTransform(transform), collected,
                                                 false, const_cast<CVamasBlock*>(block));
    // A returned count that disagrees with the rows delivered is treated like an empty result.
    if (count == 0 || count != static_cast<int>(collected.size()))
        return;
    std::vector<QuantRow> rows;
    rows.reserve(collected.size());
    for (const CBrowserQuantInfo& row : collected) {
        QuantRow r;
        row.GetColumnText(VARIABLE, r.variable);
        row.GetColumnText(TRANSITION_TAG, r.tag);
        r.area = row.GetArea();
        r.sensitivity = row.GetRSF();
        // Kind 2 marks a component; in FormulaFromRows only such rows get a colour number of their
        // own.
        r.component = row.GetKind() == 2;
        r.colour_index = row.GetColourIndex();
        rows.push_back(std::move(r));
    }
    FormulaFromRows(rows, block != nullptr, by_comp_index, text);
}

// Works on the rows of the first variable only: amount is area over sensitivity, scaled to the
// reference row. The entries run parallel to the rows, so index i means the same item in both
// loops.
void CAnnotate::FormulaFromRows(const std::vector<QuantRow>& rows, bool with_block, int by_comp_index,
                                std::string& text)
{
    text = kSelectBlocks;
    if (rows.empty())
        return;
    const std::string& first_variable = rows[0].variable;
    std::vector<Entry> entries(rows.size());
    std::size_t reference = 0;
    double factor = 1.0;
    bool excluded = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QuantRow& row = rows[i];
        // An empty variable continues the row above it, so the flag carries over. With variables
        // "0", "", "5", "" the first two rows are used and the last two excluded.
        if (i > 0 && !row.variable.empty())
            excluded = row.variable != first_variable;
        // A skipped row keeps an empty name and a zero value, which holds its place in the entries
        // but keeps it out of the formula.
        if (excluded)
            continue;
        bool is_reference = false;
        ReadTag(row.tag, entries[i].name, is_reference, factor);
        if (is_reference)
            reference = i;
        // An area of 500 with sensitivity 2.5 gives 200. A sensitivity of practically zero gives
        // amount 0 rather than a division by it.
        entries[i].value = std::fabs(row.sensitivity) > 1e-200 ? row.area / row.sensitivity : 0.0;
    }
    if (!Normalise(entries, reference, factor, text))
        return;
    std::string formula = with_block ? std::string() : first_variable + ": ";
    bool any = false;
    int components = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int n = -1;
        // The running number advances for every component row, even one that is excluded or too
        // small to be written, so dropping one does not shift the colours of those after it.
        // Regions keep -1.
        if (rows[i].component)
            n = by_comp_index ? rows[i].colour_index : components++;
        if (entries[i].value > 1e-200) {
            // The width of two makes the colour mark three characters long for numbers from -1 to
            // 99, as in "$-1", "$ 3" or "$12". DrawChemFormula reads exactly three characters
            // back.
            formula += qx::Format("$%2d", n) + entries[i].name + qx::Format("*%.3lg", entries[i].value);
            any = true;
        }
    }
    // With a block given an empty formula leaves the advice; without one the
    // variable prefix alone is the text.
    if (any || !with_block)
        text = formula;
}

// Draws the line from the text to the "LineBra" end when the command has one. The result is 1
// either way, so callers can return it directly.
int CAnnotate::FormulaLeader(const TextSetup& s, const CTransform& transform) const
{
    int sx = s.x, sy = s.y;
    // Horizontal text starts its line away from the baseline, following the rotation. At angle 0
    // with ascent 20, sx stays at x and sy becomes y - 20 - 5.
    if (!s.vertical) {
        const double ascent = s.metrics.ascent;
        sx = ClampToClient(s.x + std::sin(s.angle) * ascent);
        sy = ClampToClient(s.y - std::cos(s.angle) * ascent - 0.25 * ascent);
    }
    int lx = 0, ly = 0;
    if (LeaderEnd("LineBra", transform, lx, ly)) {
        s.dc->MoveTo(sx, sy);
        s.dc->LineTo(lx, ly);
    }
    return 1;
}

// Writes the text character by character, with "*" raising what follows and "<" lowering it until
// a closing character. "Al*2+O*3" shows Al, a raised 2, O back on the baseline and a raised 3; the
// marks themselves are not drawn.
int CAnnotate::DrawFormulaText(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const
{
    TextSetup s(*this, "annot text formula", block, transform, dc, Rotation::Vertical);
    if (!s.ok)
        return 1;
    qx::LogFont base = s.font;
    CreateScaledFont(base);
    qx::LogFont small = s.font;
    // Raised and lowered characters use three quarters of the size, cut to whole units: 18 becomes
    // 13.
    small.height = static_cast<int>(small.height * 0.75);
    small.width = static_cast<int>(small.width * 0.75);
    CreateScaledFont(small);
    dc->SelectFont(base);
    const bool horizontal = !s.vertical;
    int depth = 0, shift = 0;
    // The pen position along the text: x for horizontal text, y for vertical. The shift is applied
    // to the other axis, hence its opposite signs below.
    int advance = horizontal ? s.x : s.y;
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        const char c = m_text[i];
        const std::size_t bytes = CharacterLength(m_text, i);
        const std::string_view one(m_text.data() + i, bytes);
        // Steps to the last byte of a multi-byte character; the loop's own increment then reaches
        // the next character.
        i += bytes - 1;
        // Measured before any font change, so a mark shifts by the height of the font in use so
        // far. With height 40 a "*" gives 20 and a "<" gives 6.
        const int hc = dc->GetTextExtent(one).cy;
        if (c == '*') {
            shift = horizontal ? -(hc / 2) : hc / 2;
            dc->SelectFont(small);
            continue;
        }
        if (c == '<') {
            ++depth;
            shift = horizontal ? hc / 6 : -(hc / 6);
            dc->SelectFont(small);
            continue;
        }
        // A "+" ends a raised part only outside "<"; within the brackets it falls through and is
        // drawn as an ordinary sign.
        if (c == '>' || (c == '+' && depth == 0)) {
            if (c == '>')
                --depth;
            shift = 0;
            dc->SelectFont(base);
            continue;
        }
        // These characters end the shift but, unlike the marks above, have no continue: they are
        // drawn themselves, in the base font.
        if (c == ')' || c == '}' || c == '\t' || c == ' ' || c == ']') {
            shift = 0;
            dc->SelectFont(base);
        }
        if (horizontal)
            dc->TextOut(advance, s.y + shift, one);
        else
            dc->TextOut(s.x + shift, advance, one);
        advance += dc->GetTextExtent(one).cx;
    }
    s.RestoreColours();
    return FormulaLeader(s, transform);
}

int CAnnotate::DrawChemFormula(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                               const qx::COLORREF* palette, int by_comp_index)
{
    const std::string copy = qx::TrimLeft(m_command);
    if (copy.rfind("annot text chemformula", 0) != 0 || !block || !dc)
        return 1;
    // The formula is rebuilt into m_text on each draw, replacing what was there. A null block
    // selects the browser's selection and the variable prefix, the tile form this block without
    // prefix. With none of the three words m_text is drawn as it stands.
    if (copy.rfind("annot text chemformula useregions", 0) == 0)
        BuildRegionFormula(block, m_text);
    else if (copy.rfind("annot text chemformula usequant", 0) == 0)
        BuildQuantFormula(transform, nullptr, m_text, by_comp_index);
    else if (copy.rfind("annot text chemformula usetile", 0) == 0)
        BuildQuantFormula(transform, block, m_text, by_comp_index);

    TextSetup s(*this, "annot text chemformula", block, transform, dc, Rotation::Vertical);
    if (!s.ok)
        return 1;
    int bar = 0;
    auto entry = [palette](int n) { return palette ? palette[n % 16] : qx::COLORREF(0); };
    // Returns true when the character was a colour switch and has been dealt with, false to leave
    // it to the markup. "#" goes back to the text colour and restarts the count of "|", whose
    // successive marks take entries 0, 1, 2 and so on.
    const MarkupSwitch switches = [&](const std::string& text, std::size_t& i) {
        const char c = text[i];
        if (c == '#') {
            dc->SetTextColor(s.colour);
            bar = 0;
            return true;
        }
        if (c == '$') {
            int n = 0;
            // "$17" selects entry 17 % 16 = 1. A negative number, written for regions, means the
            // plain text colour, or entry 15 when the text is vertical.
            if (qx::Scan(text.substr(i, 3).c_str(), "$%d", &n) == 1)
                dc->SetTextColor(n >= 0 ? entry(n) : (s.vertical ? entry(15) : s.colour));
            // Moves to the last of the mark's three characters, whether or not a number was read.
            i += 2;
            return true;
        }
        if (c == '|') {
            dc->SetTextColor(entry(bar < 0 ? 0 : bar));
            ++bar;
            return true;
        }
        return false;
    };
    int width = 0;
    DrawMarkup(dc, s.x, s.y, s.font, m_text, width, 0, s.vertical, &switches);
    s.RestoreColours();
    return FormulaLeader(s, transform);
}

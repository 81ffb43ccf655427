// The tag report: tagged region rows, and component rows whose
// concentrations are shares of the region with the same tag.
#include "quant_report/QuantRowCollector.h"

#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant_report/QuantReportFormat.h"
#include "quant_report/StandardReportColumns.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>


namespace {

using Row = CBrowserQuantInfo;

// Copies the block's descriptive texts into a row, for regions and components alike. `label` and
// `value` are alternatives: row label mode stores the text, the other mode the number.
void SetBlockTexts(Row& row, const CVamasFile& file, const CVamasBlock& block, const std::string& label, double value)
{
    std::string text;
    row.SetBlockName(block.GetBlockIdentifier());
    row.SetSampleId(block.GetSampleIdentifier());
    block.GetSpeciesLabel(text);
    // An empty label is stored as one blank, so the field is not an empty string.
    row.SetSpecies(text.empty() ? " " : text);
    block.GetTransitionLabel(text);
    row.SetTransition(text.empty() ? " " : text);
    double seconds = 0.0;
    block.GetTotalAcquisitionTime(&file, seconds);
    row.SetAcquisitionTime(seconds);
    row.SetBlockIndex(block.GetBlockIndex());
    block.FormatExperimentalVariableValues(text);
    row.SetAllVariables(text);
    if (qx::report::RowLabelMode())
        row.SetRowVariableText(label);
    else
        row.SetRowVariable(value);
}

// Puts the variable on the group's first row and marks it as the start. It must run after
// SortQuantGroup, which could otherwise move the marked row away from the front. MatchQuantRows
// finds group borders by this text, and CReportProfile::TagTable by the mark.
void MarkFirst(QuantRows& rows, std::size_t first, const std::string& label, double value)
{
    if (qx::report::RowLabelMode())
        rows[first].SetVariableText(label);
    else
        rows[first].SetVariable(value);
    rows[first].MarkGroupStart();
}

}  // namespace

// Gives each row from `first` to the end the totals of the rows sharing its tag. Intensities 30
// and 10 under one tag both get the total 40, while a lone 20 under another tag gets 20. Rows
// before `first` are left alone, so earlier lines keep their results.
bool CQuantRowCollector::NormaliseRowsByTag(QuantRows& rows, int first)
{
    // An empty range also ends here, as when a line has no tagged components and `first` equals
    // the size.
    if (first < 0 || first >= static_cast<int>(rows.size()))
        return false;
    std::vector<std::string> tags;
    for (std::size_t i = static_cast<std::size_t>(first); i < rows.size(); ++i) {
        const std::string& tag = rows[i].GetText(Row::T_TRANSITION_TAG);
        bool known = false;
        for (const std::string& t : tags)
            known = known || t == tag;
        if (!known)
            tags.push_back(tag);
    }
    for (const std::string& tag : tags) {
        double s = 0.0, sm = 0.0;
        for (std::size_t i = static_cast<std::size_t>(first); i < rows.size(); ++i)
            if (rows[i].GetText(Row::T_TRANSITION_TAG) == tag) {
                s += rows[i].GetIntensity();
                // The mass total weights each intensity by the row's mass, so it needs a sum of
                // its own.
                sm += rows[i].GetIntensity() * rows[i].GetMass();
            }
        for (std::size_t i = static_cast<std::size_t>(first); i < rows.size(); ++i)
            if (rows[i].GetText(Row::T_TRANSITION_TAG) == tag) {
                rows[i].SetConcentration(s, 1.0);
                rows[i].SetMassConcentration(sm, 1.0);
            }
    }
    return true;
}

// Works line by line: gather tagged rows, normalise components within their tags, normalise
// regions within the line, then scale components by their region. The regions must be finished
// before the matching loop, which reads their concentration and error bar texts. Both outputs are
// cleared first, also when there is no file.
int CQuantRowCollector::CollectTaggedQuantRows(const CBlockTransform& transform_in, QuantRows& regions,
                                               QuantRows& components) const
{
    // Each block's positions are shown against its own source energy, as in
    // the other reports.
    CBlockTransform transform = transform_in;
    regions.clear();
    components.clear();
    CVamasFile* file = m_selection.file;
    if (file == nullptr)
        return 0;
    for (const QuantSelectionLine& line : m_selection.lines) {
        // `rs` and `cs` mark where this line's rows begin in the shared outputs; the later steps
        // work from these marks to the end.
        const std::size_t rs = regions.size();
        const std::size_t cs = components.size();
        // Components wait here until the line is known to have a tagged region.
        QuantRows pending;
        std::string label;
        double value = 0.0;
        for (const QuantSelectionCell& cell : line.cells) {
            double v = 0.0;
            file->GetBlockLabelVariableValue(cell.block, &v);
            // Taken before the block check, so the group's heading comes from the line's last
            // selected cell.
            label = cell.row_label;
            value = v;
            const CVamasBlock* block = file->GetBlock(cell.block);
            if (block == nullptr)
                continue;
            double source = 0.0;
            block->GetSourceEnergy(source);
            transform.SetReverseOffset(source);
            for (int j = 0; j < block->GetNumberOfComponents(); ++j) {
                Row row;
                row.FillFromComponent(block->GetComponent(j), transform, block, true);
                std::string letter;
                CComponent::GetLetterLabel(j, letter);
                row.SetColumnLabel(letter);
                SetBlockTexts(row, *file, *block, label, v);
                // A tag containing "NoTag" anywhere keeps the row out of the report.
                if (!qx::Contains(row.GetText(Row::T_TRANSITION_TAG), "NoTag"))
                    pending.push_back(row);
            }
            for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
                Row row;
                row.FillFromRegion(block->GetRegion(i), transform, block);
                SetBlockTexts(row, *file, *block, label, v);
                if (!qx::Contains(row.GetText(Row::T_TRANSITION_TAG), "NoTag"))
                    regions.push_back(row);
            }
        }
        // Without a tagged region there is nothing to scale components against, so the pending
        // ones are dropped with the line.
        if (regions.size() <= rs)
            continue;
        components.insert(components.end(), pending.begin(), pending.end());
        NormaliseRowsByTag(components, static_cast<int>(cs));

        // Sort by position, mark, then normalise; the `true` asks for the error bars that the
        // matching loop reads back.
        SortQuantGroup(regions, rs, false);
        MarkFirst(regions, rs, label, value);
        NormaliseQuantGroup(regions, rs, false, true);

        if (components.size() <= cs)
            continue;
        SortQuantGroup(components, cs, false);
        MarkFirst(components, cs, label, value);
        for (std::size_t k = cs; k < components.size(); ++k) {
            Row& component = components[k];
            bool matched = false;
            // Looks for the first region with the same tag that yields a numeric concentration or
            // mass concentration. A region with the tag but neither number is passed over and the
            // search goes on.
            for (std::size_t r = rs; r < regions.size() && !matched; ++r) {
                const Row& region = regions[r];
                if (region.GetText(Row::T_TRANSITION_TAG) != component.GetText(Row::T_TRANSITION_TAG))
                    continue;
                double c = 0.0;
                const bool have_c = qx::ParseDoublePrefix(region.GetText(Row::T_CONCENTRATION), c);
                if (have_c) {
                    // Turns a share within the tag into a share of the line; a region at 40 gives
                    // the factor 0.4.
                    component.ScaleConcentration(c / 100.0);
                    matched = true;
                }
                std::string e_text, p_text, s_text;
                region.GetColumnText(ERROR_BAR, e_text);
                component.GetColumnText(PERCENT_AREA, p_text);
                component.GetColumnText(PERCENT_AREA_STDEV, s_text);
                double e = 0.0, p = 0.0, s = 0.0;
                // A missing, "0" or tiny deviation on either side gives an error bar of 0 instead
                // of one built from half the information.
                if (have_c && qx::ParseDoublePrefix(e_text, e) && qx::ParseDoublePrefix(p_text, p) && qx::ParseDoublePrefix(s_text, s) &&
                    e_text != "0" && s_text != "0" && std::fabs(e) >= 1e-6 && std::fabs(s) >= 1e-6) {
                    const double pp = p / 100.0;
                    const double ss = s / 100.0;
                    // Error of a product of two uncertain factors, including the cross term. With
                    // c = 40, e = 2, p = 75 and s = 4, the terms are 2.56, 2.25 and 0.0064, and
                    // the root of their sum is about 2.19.
                    component.SetErrorBar(std::sqrt(c * c * ss * ss + pp * pp * e * e + ss * ss * e * e));
                } else {
                    component.SetErrorBar(0.0);
                }
                double m = 0.0;
                if (qx::ParseDoublePrefix(region.GetText(Row::T_MASS_CONC), m)) {
                    component.ScaleMassConcentration(m / 100.0);
                    matched = true;
                }
            }
            // Otherwise the component would keep its share within the tag, which is not on the
            // regions' scale.
            if (!matched)
                component.SetNoMatch();
        }
    }
    return 1;
}

// Interleaves the two lists: a group of regions, then the components with the same variable text.
// It relies on both lists being in the same line order, as CollectTaggedQuantRows leaves them.
// `components` is changed, since used rows get the variable text "C:". At most 20000 region groups
// are copied.
int CQuantRowCollector::MatchQuantRows(QuantRows& out, const QuantRows& regions, QuantRows& components)
{
    out.clear();
    std::size_t i = 0;
    std::size_t k = 0;
    for (int pass = 0; i < regions.size() && pass < 20000; ++pass) {
        const std::string g = regions[i].GetText(Row::T_VARIABLE);
        out.push_back(regions[i++]);
        // A blank variable text means the row still belongs to the current group, as MarkFirst
        // fills in the first row only.
        while (i < regions.size() && qx::Trim(regions[i].GetText(Row::T_VARIABLE)).empty())
            out.push_back(regions[i++]);
        if (k >= components.size())
            continue;
        // Kept as a copy because the loop below overwrites this text. If it differs from `g`, `k`
        // stays put and the component group waits for a later region group.
        const std::string h = components[k].GetText(Row::T_VARIABLE);
        bool first = true;
        while (k < components.size() && h == g) {
            // The next filled variable text starts another component group. Leaving before the
            // overwrite keeps that text intact for the next pass.
            if (!first && !qx::Trim(components[k].GetText(Row::T_VARIABLE)).empty())
                break;
            components[k].SetVariableText("C:");
            // Unmatched components are left out of the output but still stepped over.
            if (components[k].GetText(Row::T_CONCENTRATION) != "No Match")
                out.push_back(components[k]);
            ++k;
            first = false;
        }
    }
    return static_cast<int>(out.size());
}

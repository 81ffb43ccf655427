/*
 * Builds the report rows of a browser selection, or of one given block. For each selected line the
 * regions and components are filled in block by block, given the texts of their block and filtered
 * by RSF. The line's rows then form one group, which is sorted, marked at its first row and
 * normalised to its own totals. The group helpers work from a start index to the end of the list,
 * so a group must be finished before rows of the next line are added. The block transform is
 * copied and adjusted for each block's source energy.
 */
#include "quant_report/QuantRowCollector.h"

#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "processing/BlockNoise.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockQuantification.h"
#include "quant_report/QuantReportFormat.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using qx::report::kTechniqueSims;
using qx::report::kTiny;

namespace {


struct BlockTexts {
    std::string name, sample, species, transition, acquisition, index, all_variables, row_variable;
};

// Gathers once per block the texts that all its rows share, so they are not fetched again for each
// region and component.
BlockTexts MakeBlockTexts(const CVamasFile& file, const CVamasBlock& block, int block_index,
                          const std::string& label, double value)
{
    BlockTexts texts;
    texts.name = block.GetBlockIdentifier();
    texts.sample = block.GetSampleIdentifier();
    block.GetSpeciesLabel(texts.species);
    block.GetTransitionLabel(texts.transition);
    // An empty species or transition becomes one space, so the row's text is not empty.
    if (texts.species.empty())
        texts.species = " ";
    if (texts.transition.empty())
        texts.transition = " ";
    double seconds = 0.0;
    block.GetTotalAcquisitionTime(&file, seconds);
    texts.acquisition = qx::report::G(seconds);
    texts.index = qx::Format("vb%d", block_index);
    block.FormatExperimentalVariableValues(texts.all_variables);
    // In row-label mode the browser's label replaces the number, matching the choice made for the
    // group's first row.
    texts.row_variable = qx::report::RowLabelMode() ? label : qx::report::G(value);
    return texts;
}

void ApplyBlockTexts(CBrowserQuantInfo& row, const BlockTexts& texts)
{
    row.SetBlockName(texts.name);
    row.SetSampleId(texts.sample);
    row.SetSpecies(texts.species);
    row.SetTransition(texts.transition);
    row.SetText(CBrowserQuantInfo::T_BLOCK_ACQUISITION_TIME, texts.acquisition);
    row.SetText(CBrowserQuantInfo::T_VAMAS_BLOCK_INDEX, texts.index);
    row.SetAllVariables(texts.all_variables);
    row.SetRowVariableText(texts.row_variable);
}

std::string LetterLabel(int index)
{
    std::string text;
    CComponent::GetLetterLabel(index, text);
    return text;
}

// Code 6 keeps rows whatever their RSF. For other codes a row with an RSF of practically zero is
// dropped; the absolute value is tested, so negative RSFs stay.
bool Kept(const CBrowserQuantInfo& row, int code)
{
    return code == 6 || std::fabs(row.GetRSF()) > kTiny;
}

}  // namespace

// Sorts from `first` to the end of the list, so the group must be the last one in it. Sorting by
// name ignores the position setting; with neither in force the rows stay as they were made.
void SortQuantGroup(QuantRows& rows, std::size_t first, bool by_name)
{
    if (!by_name && !qx::report::OrderByPosition())
        return;
    // Stable: rows that compare equal keep the order they were made in, as
    // an exchange sort that swaps only strictly greater neighbours leaves them.
    auto less = [by_name](const CBrowserQuantInfo& a, const CBrowserQuantInfo& b) {
        return by_name ? a.GetName() < b.GetName() : a.GetPosition() < b.GetPosition();
    };
    std::stable_sort(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(), less);
}

// Takes two passes, since the totals of the whole group must be known before any row can be given
// its share. It expects the group to be sorted, because the first row serves as the film
// reference.
void NormaliseQuantGroup(QuantRows& rows, std::size_t first, bool with_film, bool with_error_bars)
{
    const bool clip = qx::report::ClipConcentration();
    double s = 0.0, sm = 0.0, sp = 0.0, v = 0.0;
    bool error_bars = true;
    for (std::size_t i = first; i < rows.size(); ++i) {
        const CBrowserQuantInfo& row = rows[i];
        const double intensity = row.GetIntensity();
        // With clipping on, zero and negative intensities stay out of the totals: 30, 70 and -5
        // add up to 100, without clipping to 95. The rows themselves remain in the group.
        if (!clip || intensity > 0.0) {
            s += intensity;
            sm += intensity * row.GetMass();
        }
        const double ptp = row.GetPeakToPeakIntensity();
        if (!clip || ptp > 0.0)
            sp += ptp;
        const double variance = row.GetCorrectedAreaVariance();
        if (variance > kTiny)
            v += variance;
        else
            error_bars = false;
    }
    double m0 = -1.0, p0 = -1.0, q0 = -1.0;
    if (first < rows.size()) {
        const CBrowserQuantInfo& reference = rows[first];
        m0 = reference.GetMass();
        p0 = reference.GetPosition();
        q0 = reference.GetRawArea();
        // The raw area is divided by RSF and transmission, each skipped when practically zero: 600
        // with RSF 2 and transmission 3 gives 100.
        if (std::fabs(reference.GetRSF()) > kTiny)
            q0 /= reference.GetRSF();
        if (std::fabs(reference.GetTransmission()) > kTiny)
            q0 /= reference.GetTransmission();
        // The film metric needs one mass throughout the group, compared exactly. One differing row
        // sets the reference to -1, and the m0 > 0 test below then skips the metric for all rows.
        for (std::size_t i = first; i < rows.size(); ++i)
            if (rows[i].GetMass() != m0) {
                m0 = p0 = q0 = -1.0;
                break;
            }
    }
    for (std::size_t i = first; i < rows.size(); ++i) {
        CBrowserQuantInfo& row = rows[i];
        row.SetConcentration(s, 1.0);
        row.SetMassConcentration(sm, 1.0);
        row.SetPeakToPeakConcentration(sp);
        if (with_film && m0 > 0.0)
            row.SetFilmThicknessMetric(p0, q0, m0);
        if (with_error_bars && error_bars)
            row.SetConcentrationErrorBar(s, v);
    }
}

// `code` picks the rows: 1 regions, 2 components, 3 regions after a Monte Carlo run, other values
// component-free regions plus all components. The list is cleared first, so without a file the
// result is 0 and an empty list.
int CQuantRowCollector::CollectQuantRows(bool no_film, int code, const CBlockTransform& transform_in,
                                         QuantRows& rows, bool sort_by_name, CVamasBlock* single_block) const
{
    rows.clear();
    CVamasFile* file = m_selection.file;
    if (file == nullptr)
        return 0;
    CBlockTransform transform = transform_in;
    const bool row_label_mode = qx::report::RowLabelMode();

    std::vector<QuantSelectionLine> single;
    const std::vector<QuantSelectionLine>* lines = &m_selection.lines;
    // A single block is dressed up as a selection of one line with one cell, so the loop below
    // serves both cases.
    if (single_block != nullptr) {
        single.resize(1);
        single[0].cells.push_back({single_block->GetBlockIndex(), 0, std::string()});
        lines = &single;
    }

    // Rows are large: one allocation for all of them.
    std::size_t expected = 0;
    for (const QuantSelectionLine& line : *lines)
        for (const QuantSelectionCell& cell : line.cells)
            if (const CVamasBlock* block = single_block != nullptr ? single_block : file->GetBlock(cell.block))
                expected += static_cast<std::size_t>(block->GetNumberOfRegions() + block->GetNumberOfComponents());
    // An upper bound, as the RSF filter and the component-free test can only lower the number of
    // rows.
    rows.reserve(expected);

    for (const QuantSelectionLine& line : *lines) {
        const std::size_t start = rows.size();
        std::string label;
        double value = 0.0;
        for (const QuantSelectionCell& cell : line.cells) {
            double v = 0.0;
            file->GetBlockLabelVariableValue(cell.block, &v);
            if (single_block != nullptr) {
                const int n = qx::report::DecimalPlaces(qx::report::Places::ExpVar);
                // An unset variable gives an empty label; otherwise the decimals setting is used,
                // or general format when it gives -1. With 2 decimals 1.5 reads "1.50", without a
                // setting "1.5".
                label = v == CVamasBlock::kUnset ? std::string()
                        : n >= 0                 ? qx::report::Fixed(v, n)
                                                 : qx::report::G(v);
            } else {
                label = cell.row_label;
            }
            // Overwritten by each cell, like the label, and before the block test. The group's
            // first row therefore gets the value of the line's last cell, whichever block that row
            // came from.
            value = v;
            CVamasBlock* block = single_block != nullptr ? single_block : file->GetBlock(cell.block);
            if (block == nullptr)
                continue;
            double source = 0.0;
            block->GetSourceEnergy(source);
            // Set again for each block before its rows are filled, as source energies may differ
            // within a line.
            transform.SetReverseOffset(source);
            // Signal-to-noise smooths the whole block: made only for a block
            // that gives a row showing it.
            std::optional<std::string> noise_text;
            const auto noise = [&]() -> const std::string& {
                // Worked out at the first request and then kept for the block's other rows. SIMS
                // blocks get a space and skip the calculation.
                if (!noise_text) {
                    noise_text = " ";
                    if (block->GetTechnique() != kTechniqueSims) {
                        double sn = 0.0;
                        CalculateSignalToNoise(*block, sn, 0);
                        noise_text = qx::report::G(sn);
                    }
                }
                return *noise_text;
            };
            const BlockTexts texts = MakeBlockTexts(*file, *block, block->GetBlockIndex(), label, v);

            auto add_region = [&](int i) {
                CBrowserQuantInfo row;
                // Only the block's first region asks for the signal-to-noise text, so the other
                // regions cause no smoothing.
                if (i == 0)
                    row.SetSignalToNoise(noise());
                row.FillFromRegion(block->GetRegion(i), transform, block);
                ApplyBlockTexts(row, texts);
                if (Kept(row, code))
                    rows.push_back(row);
            };
            auto make_component = [&](int j) {
                CBrowserQuantInfo row;
                row.FillFromComponent(block->GetComponent(j), transform, block, false);
                row.SetColumnLabel(LetterLabel(j));
                return row;
            };

            if (code == 1 || code == 3) {
                // The simulation and the update of the totals come before the rows are filled, so
                // the rows read the region values as these two calls leave them. Blocks without
                // regions skip both.
                if (code == 3 && block->GetNumberOfRegions() > 0) {
                    CProcessing engine;
                    engine.MonteCarloRegions(file, block);
                    UpdateRegionTotals(*block);
                }
                for (int i = 0; i < block->GetNumberOfRegions(); ++i)
                    add_region(i);
            } else if (code == 2) {
                const double dof = block->GetFitDegreesOfFreedom();
                // With statistic type 1 the square root is shown, so 9 gives 3; other types show
                // the stored value.
                const double chi = block->GetFitChiSquare();
                // -1 marks no statistic: shown as it is, not as the root of it.
                const double fit = block->GetFitStatisticType() == 1 && chi >= 0.0 ? std::sqrt(chi) : chi;
                for (int j = 0; j < block->GetNumberOfComponents(); ++j) {
                    CBrowserQuantInfo row = make_component(j);
                    row.SetDegreesOfFreedom(dof);
                    ApplyBlockTexts(row, texts);
                    row.SetSignalToNoise(noise());
                    row.SetGoodnessOfFit(fit);
                    if (Kept(row, code))
                        rows.push_back(row);
                }
            } else {
                // Regions that components already cover are left out, so that the same signal is
                // not counted twice in the group's totals.
                for (int i = 0; i < block->GetNumberOfRegions(); ++i)
                    if (IsRegionFreeOfComponents(*block, block->GetRegion(i), 1, 1))
                        add_region(i);
                for (int j = 0; j < block->GetNumberOfComponents(); ++j) {
                    CBrowserQuantInfo row = make_component(j);
                    ApplyBlockTexts(row, texts);
                    if (Kept(row, code))
                        rows.push_back(row);
                }
            }
        }
        // A line that gave no rows has no first row to mark, and rows[start] would lie past the
        // end.
        if (start >= rows.size())
            continue;
        // Sorting comes first: the variable and the group mark belong on the row that ends up on
        // top, and the profile tables start a cycle at that mark.
        SortQuantGroup(rows, start, sort_by_name);
        if (row_label_mode)
            rows[start].SetVariableText(label);
        else
            rows[start].SetVariable(value);
        rows[start].MarkGroupStart();
        // Error bars are asked for with codes 1 and 3 only, the two that list all regions and no
        // components.
        NormaliseQuantGroup(rows, start, !no_film, code == 1 || code == 3);
    }
    return static_cast<int>(rows.size());
}

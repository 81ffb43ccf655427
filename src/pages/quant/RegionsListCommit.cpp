// Typed text into the current region: the short commands of the name, RSF
// and tag rows, the coefficients of a newly chosen background type and the
// recomputation that follows.
#include "pages/quant/RegionsList.h"

#include "app/AppLibraries.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "pages/quant/QuantContext.h"
#include "pages/quant/QuantPrompts.h"
#include "platform/DesktopServices.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "quant/BackgroundTypes.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include <cmath>

// Loads or commits the cell under the cursor. Columns count from 1 here, so column 3 edits region
// 2; column 0 belongs to no region and is turned away together with a column whose region does not
// exist. With save false the editor text is read back from the cell and nothing in the block
// changes.
void CRegionsList::ExchangeCurrentCell(bool save)
{
    CVamasBlock* block = GetActiveBlock();
    if (!m_list || !block || m_current_row < 0 || m_current_row > m_row_count || m_current_column < 1 ||
        m_current_column > m_column_count || !block->GetRegion(m_current_column - 1))
        return;
    if (!save) {
        LoadEditorText();
        return;
    }
    // A commit needs an open editor; without one there is no typed text to take, and a blocked
    // page leaves the block alone.
    if (m_editor_open && !Blocked())
        CommitCurrentCell();
}

// Commits in a fixed order: expand a command into plain field text, let SetFieldText judge it on
// the trial, store the trial, recompute, then redraw the rows that can differ. The result also
// becomes the model for later regions.
void CRegionsList::CommitCurrentCell()
{
    CVamasBlock* block = GetActiveBlock();
    qx::CChildEdit* editor = GetEditor();
    if (!block || !editor)
        return;
    const int row = m_current_row;
    const int index = m_current_column - 1;
    CQuantRegion* region = block->GetRegion(index);
    if (!region)
        return;
    CBlockTransform transform;
    GetActiveTransform(transform);

    // Both values are taken before the region is overwritten, because the coefficient question and
    // the width marker further down compare against them.
    const int old_type = region->GetBackgroundType();
    const int old_width = region->GetAverageWidth();
    // The commands work on a trial copy; the region takes it only when the
    // whole text was accepted.
    CQuantRegion trial = *region;
    std::string v = editor->GetText();
    // The left-trimmed t only serves to recognise commands. Text that matches none of them goes to
    // SetFieldText as v, with its leading blanks.
    const std::string t = qx::TrimLeft(v);
    bool refresh_all_names = false, refresh_all_tags = false, tags_for_block = false;

    if (row == 0 && qx::StartsWith(t, "#")) {
        // The mark is dropped even when no entry is found, so "# C 1s" still names the region "C
        // 1s".
        v = qx::Trim(t.substr(1));
        const int entry = FindAppLibraryEntry(v);
        if (entry >= 0)
            GetAppElementLibrary()->SetRegionFromEntry(entry, &trial);
    } else if (row == 0 && qx::StartsWith(t, ">")) {
        v = qx::Trim(t.substr(1));
        if (quant_pages::AskYesNo("Update with suffix to Region Name for all Regions ?\n\n Name = " + v)) {
            // The rename works on the block's own regions, not on the trial, and hands the current
            // column's new name back in v. In column 2 the base "C 1s" returns as "C 1s b", which
            // SetFieldText then writes again. After a No, v keeps the bare base and only the
            // current region gets it.
            RenameRegionsWithSuffix(*block, v, transform, m_current_column);
            trial.SetName(region->GetName());
            refresh_all_names = true;
        }
    } else if (row == 1 && qx::StartsWith(t, "#")) {
        v = t.substr(1);
        const int entry = FindAppLibraryEntry(qx::Trim(trial.GetName()));
        if (entry >= 0) {
            GetAppElementLibrary()->SetRegionFromEntry(entry, &trial);
            // v is read back from the trial so that SetFieldText writes the library value again
            // instead of the typed remainder. Without an entry, the text after the mark is parsed
            // as an ordinary value: "#2.5" acts as "2.5".
            v = CellText(trial, 1, transform);
        }
    } else if (row == 1 && qx::StartsWith(t, "@")) {
        v = t.substr(1);
        const int entry = FindAppLibraryEntry(qx::Trim(trial.GetName()));
        if (entry >= 0) {
            GetAppElementLibrary()->SetRegionAtFileEnergy(entry, &trial, qx::StartsWith(t, "@-"));
            v = CellText(trial, 1, transform);
        }
    } else if (row == 9 && qx::StartsWith(t, "Mass =")) {
        double mass = 0.0;
        // "Mass = 12.5" sets 12.5. A number that cannot be read or is not finite leaves the mass
        // alone, and the cell's present text is then stored back.
        if (qx::Scan(t.c_str(), "Mass = %lg", &mass) == 1 && std::isfinite(mass))
            trial.SetMass(mass);
        v = CellText(trial, 9, transform);
    } else if (row == 9 && t == "#texp") {
        v = "texp <B0> <AHP> <lambda> <theta>";
    } else if (row == 9 && t == "#rexp") {
        v = "rexp <B0> <lambda> <theta>";
    } else if (row == 9 && qx::StartsWith(t, "set=")) {
        // "set= A" gives "A" for the whole block, and "set=" with nothing after it gives "NoTag".
        v = qx::Trim(v.substr(v.find('=') + 1));
        if (v.empty())
            v = "NoTag";
        tags_for_block = true;
    }

    // A refusal returns before the trial is stored and before anything is recomputed; the editor
    // does not move on.
    if (!trial.SetFieldText(row, v, transform)) {
        quant_pages::ShowInputError();
        return;
    }
    *region = trial;
    if (tags_for_block) {
        SetRegionTags(*block, v);
        refresh_all_tags = true;
    }
    // Has to come before the background is calculated, which would otherwise run on the
    // coefficients of the previous type.
    if (region->GetBackgroundType() != old_type)
        InitialiseCoefficients(*region, old_type);

    // A failure is reported but does not end the commit: the new field value stays, and areas,
    // redraw and defaults still follow.
    if (!CalculateBackground(*block))
        quant_pages::ShowInputError("Input Error: Failed to calculate background.\nProbably cause: Av Width too big.");
    // A type's computation may rewrite its offsets, coefficients and tag.
    for (int r : {6, 7, 8, 9})
        RefreshRow(r);
    if (CalculateRegionAreas(*block)) {
        for (int r : {10, 12, 13, 15, 16})
            RefreshRow(r);
        RefreshConcentrationCells();
    }
    m_context->InvalidateActiveBlockTiles();
    m_context->SetModified();

    if (row == 2 || row == 3) {
        RefreshRow(2);
        RefreshRow(3);
        m_context->NotifyLimitsChanged();
    } else if (row == 4) {
        RefreshRow(4);
        RefreshRow(8);
        // The chosen type and the text of row 8 become the defaults, so they are taken after the
        // coefficients were settled.
        CQuantRegion::SetDefaultCrossSectionText(CellText(*region, 8, transform));
        CQuantRegion::SetDefaultBackgroundType(region->GetBackgroundType());
    } else if (row == 5) {
        RefreshRow(5);
        // Retyping the same width, such as 3 over 3, passes 0; only a real change passes 1.
        m_context->SetActiveTileAvWidthMarkers(region->GetAverageWidth() != old_width ? 1 : 0);
        m_context->InvalidateView(false);
    } else {
        RefreshRow(row);
    }
    if (refresh_all_names)
        RefreshRow(0);
    if (refresh_all_tags || row == 0)
        RefreshTagCells();
    if (row == 0 || row == 1)
        RefreshRow(1);

    CQuantRegion::SetDefaultAverageWidth(region->GetAverageWidth());
    // AppendRegion copies this object, so the next region created starts with the settings of the
    // one committed last.
    theDefaultRegion() = *region;
    MoveEditorToNextRow();
}

// Offers starting coefficients for a newly chosen type. An unknown type, an unchanged one or one
// without initial coefficients asks nothing, and a No keeps the coefficients the region already
// has.
void CRegionsList::InitialiseCoefficients(CQuantRegion& region, int old_type)
{
    const BackgroundTypeInfo* type = FindBackgroundTypeInfo(region.GetBackgroundType());
    if (type == nullptr || region.GetBackgroundType() == old_type || type->initial.mode == InitialCoefficients::kNone)
        return;
    if (quant_pages::AskYesNo(type->initial.question))
        ApplyInitialCoefficients(region);
}

// base_name goes in as the common base and comes out as the full name given to current_column,
// which counts from 1. It stays the base if that region refuses the name; an empty base renames
// nothing.
void CRegionsList::RenameRegionsWithSuffix(CVamasBlock& block, std::string& base_name,
                                           const CBlockTransform& transform, int current_column)
{
    if (base_name.empty())
        return;
    // The copy keeps suffixes from piling up: base_name changes in mid-loop, and the region after
    // "C 1s b" would otherwise become "C 1s b c".
    const std::string base = base_name;
    for (int i = 0; i < block.GetNumberOfRegions(); ++i) {
        std::string suffix;
        if (i < 26) {
            suffix += static_cast<char>('a' + i);
        } else {
            // Regions 0 to 25 get a to z, then two letters follow: 26 gives "aa", 27 gives "ab"
            // and 52 gives "ba" (52 / 26 - 1 = 1, 52 % 26 = 0).
            suffix += static_cast<char>('a' + (i / 26 - 1) % 26);
            suffix += static_cast<char>('a' + i % 26);
        }
        const std::string name = base + " " + suffix;
        if (block.GetRegion(i)->SetFieldText(0, name, transform) && i + 1 == current_column)
            base_name = name;
    }
}

/*
 * Serves the edit commands for the experimental variable, the source fields and the sample
 * identifiers. A handler fills its dialog from the file, the first selected block and the values
 * kept from earlier use, runs it, and applies the result according to the button pressed. The kept
 * values are file-level globals shared by all grid views. Changes to labels or abscissae end with
 * a new region list before the grid is rebuilt, and the sample identifier edit also saves the
 * tiles beforehand and puts them back afterwards.
 */
#include "browser/BrowserGridView.h"
#include "commands/CommandIds.h"

#include "app/AppLibraries.h"
#include "browser/BrowserSpectrumView.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "browser/dialogs/EditExpVariable.h"
#include "browser/dialogs/EditSampleIdDlg.h"
#include "browser/dialogs/EditSourceFieldsDlg.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "sims/BlockDynamicSims.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

namespace {
// Values of the edit dialogs kept while the program runs.
struct ExpVariableDefaults {
    double start = 0.0;
    double end = 5000.0;
    // Index of the calculation in the dialog, 0 to 5, as used by the switch in
    // AdjustExperimentalVariable.
    int type = 0;
    // Kept only when the cycle etch is applied to the selection; a plain OK does not store it.
    double scale = 1.0;
};
ExpVariableDefaults g_exp_variable;
// Same order as the pointer table in ChangeSourceFields: source label, source energy,
// magnification, resolution, abscissa start, abscissa increment. The two abscissa switches start
// off, so the energy axis changes only when the user asks for it.
bool g_source_switches[6] = {true, true, true, true, false, false};
// In the order block id, sample id, species, transition. Entry i belongs to identifier kind i + 1
// in ApplySampleIdDialog.
bool g_identifier_switches[4] = {true, true, true, true};

// The start and width of the abscissa as stored (kinetic energies for XPS);
// false without one.
bool RawRange(const CVamasBlock& block, double& start, double& width)
{
    double shown_start = 0.0;
    double shown_step = 0.0;
    int count = 0;
    // The call serves to learn the point count and whether there is an abscissa at all; the start
    // and step it returns are dropped in favour of the stored ones.
    if (!block.GetAbscissa(shown_start, shown_step, count, 1) || count < 1)
        return false;
    start = block.GetAbscissaStart();
    // Measured from first to last point, hence one step fewer than points: 101 points at 0.1 span
    // 10.0, and a single point spans 0.
    width = block.GetAbscissaIncrement() * (count - 1);
    return true;
}
}  // namespace

void CBrowserGridView::AddEditCommands()
{
    AddCommand(cmd::kAdjustExpVariable, [this] { AdjustExperimentalVariable(); },
               [this](qx::CCmdUI& ui) { ui.Enable(HasFile()); });
    AddCommand(cmd::kXrayAnode, [this] { ChangeSourceFields(); },
               [this](qx::CCmdUI& ui) { ui.Enable(HasFile() && HasSelection()); });
    AddCommand(cmd::kEditSampleId, [this] { EditSampleId(); });
}

// Works on the file as a whole and needs no selection. The dialog's return code names the button
// pressed, and each button stands for a different calculation.
void CBrowserGridView::AdjustExperimentalVariable()
{
    CVamasFile* file = m_browser.GetVamasFile();
    IBrowserDocument* document = m_browser.GetDocument();
    if (file == nullptr || document == nullptr)
        return;
    // The dialog runs inside the rebuild, so the grid is renewed whatever button closes it. Locals
    // are captured by reference, which requires the callable to run before this method returns.
    RebuildKeepingSelection([&] {
        CEditExpVariable dlg;
        dlg.m_start = g_exp_variable.start;
        dlg.m_end = g_exp_variable.end;
        dlg.m_type = g_exp_variable.type;
        dlg.m_scale = g_exp_variable.scale;
        file->GetLabelVariableName(dlg.m_label);
        const int code = dlg.DoModal();
        // Gives the variable the label typed in the dialog, without units. Where a case also
        // computes values, this comes after them, so the typed label is written last.
        const auto rename = [&] { file->SetLabelVariableNameAndUnits(dlg.m_label, kUnitsDimensionless); };
        switch (code) {
        case qx::IDOK:
            // Start, end and type are remembered on OK only; the other buttons leave the former
            // defaults.
            g_exp_variable.start = dlg.m_start;
            g_exp_variable.end = dlg.m_end;
            g_exp_variable.type = dlg.m_type;
            // Types 0, 1, 3 and 4 set the variable linearly from the start and end values, while 2
            // and 5 rescale the existing one as a depth. The last argument separates the pairs
            // that share a name: false for 3 and 2, true for 4 and 5.
            switch (dlg.m_type) {
            case 0:
                m_browser.SetExpVariableLinear("Etch Time", kUnitsSecond, dlg.m_start, dlg.m_end, false);
                break;
            case 1:
                m_browser.SetExpVariableLinear("Depth", kUnitsUm, dlg.m_start, dlg.m_end, false);
                break;
            case 2:
                m_browser.RescaleExpVariable("Depth", kUnitsUm, dlg.m_start, dlg.m_end, false);
                break;
            case 3:
                m_browser.SetExpVariableLinear("Angle", kUnitsDegree, dlg.m_start, dlg.m_end, false);
                break;
            case 4:
                m_browser.SetExpVariableLinear("Angle", kUnitsDegree, dlg.m_start, dlg.m_end, true);
                break;
            case 5:
                m_browser.RescaleExpVariable("Depth", kUnitsUm, dlg.m_start, dlg.m_end, true);
                break;
            default:
                break;
            }
            break;
        case CEditExpVariable::kElapseTimeId:
            m_browser.SetElapseTimePerRow();
            rename();
            break;
        case CEditExpVariable::kCycleEtchId:
            m_browser.SetCycleSputterVariable(0, 1.0);
            rename();
            break;
        case CEditExpVariable::kApplyToSelectionId:
            g_exp_variable.scale = dlg.m_scale;
            // Mode 1 is the one that takes the user's scale; modes 0 and 2 pass 1.0.
            m_browser.SetCycleSputterVariable(1, dlg.m_scale);
            rename();
            break;
        case CEditExpVariable::kSumCycleEtchId:
            m_browser.SetCycleSputterVariable(2, 1.0);
            rename();
            break;
        case CEditExpVariable::kPassEnergyId:
            m_browser.SetPassEnergyVariable();
            rename();
            m_browser.AddAcquisitionComment();
            break;
        case CEditExpVariable::kAcquisitionTimeId:
            m_browser.SetAcquisitionTimePerRow();
            rename();
            break;
        case CEditExpVariable::kChangeElapseTimeId:
            // Unlike its neighbours this case leaves the variable's label alone.
            m_browser.SetTiltAndDateStamp();
            break;
        case CEditExpVariable::kMeanBeId:
            m_browser.SetMeanEnergyVariable();
            rename();
            break;
        case CEditExpVariable::kApplyLabelId:
            rename();
            break;
        default:
            break;
        }
        // Also after Cancel.
        document->BlocksChanged();
    });
}

// Copies the ticked fields of the dialog to all selected blocks. Fields left unticked keep their
// own value in each block, so one field can be changed across a mixed selection.
void CBrowserGridView::ChangeSourceFields()
{
    CVamasFile* file = m_browser.GetVamasFile();
    const std::vector<int> blocks = file != nullptr ? SelectedForEditing() : std::vector<int>{};
    if (blocks.empty())
        return;
    // The dereference relies on SelectedForEditing, which returns a non-empty list only when the
    // front block exists.
    const CVamasBlock& first = *file->GetBlock(blocks.front());
    CEditSourceFieldsDlg dlg;
    first.GetAnalysisSourceLabel(dlg.m_source_label);
    first.GetSourceEnergy(dlg.m_source_energy);
    // The dialog's resolution field carries the analyser pass energy.
    first.GetAnalyserPassEnergy(dlg.m_resolution);
    first.GetMagnification(dlg.m_magnification);
    dlg.m_abscissa_start = first.GetAbscissaStart();
    dlg.m_abscissa_increment = first.GetAbscissaIncrement();
    // Pointers to the dialog's flags in the order of g_source_switches, so the same table loads
    // them before the dialog and stores them after OK. Changing one order without the other would
    // mix up the remembered ticks.
    bool* switches[6] = {&dlg.m_update_source_label, &dlg.m_update_source_energy, &dlg.m_update_magnification,
                         &dlg.m_update_resolution, &dlg.m_update_abscissa_start, &dlg.m_update_abscissa_increment};
    for (int i = 0; i < 6; ++i)
        *switches[i] = g_source_switches[i];
    dlg.m_info = "Apply changes to Browser Selection in Focus Window";
    if (dlg.DoModal() != qx::IDOK)
        return;
    for (int i = 0; i < 6; ++i)
        g_source_switches[i] = *switches[i];
    for (int b : blocks) {
        CVamasBlock* block = file->GetBlock(b);
        if (block == nullptr)
            continue;
        if (dlg.m_update_source_label)
            block->SetAnalysisSourceLabel(dlg.m_source_label);
        if (dlg.m_update_source_energy)
            block->SetSourceEnergy(dlg.m_source_energy);
        if (dlg.m_update_resolution)
            block->SetAnalyserPassEnergy(dlg.m_resolution);
        if (dlg.m_update_magnification)
            block->SetMagnification(dlg.m_magnification);
        if (dlg.m_update_abscissa_start)
            block->SetAbscissaStart(dlg.m_abscissa_start);
        if (dlg.m_update_abscissa_increment)
            block->SetAbscissaIncrement(dlg.m_abscissa_increment);
    }
    // Must come before BlocksEdited, which rebuilds the grid but not the region list.
    file->BuildSpectralRegionList();
    BlocksEdited();
}

// Opens the identifier dialog for the first selected block and hands the outcome to
// ApplySampleIdDialog. That may rebuild the grid, so the tiles are saved first and the selection
// is kept in a local list.
void CBrowserGridView::EditSampleId()
{
    CVamasFile* file = m_browser.GetVamasFile();
    if (file == nullptr || m_browser.GetDocument() == nullptr || m_spectrum == nullptr)
        return;
    std::vector<int> blocks;
    if (m_browser.GetSelectedBlocks(blocks, true) == 0) {
        qx::Desktop().Message("No Block Selected in Active Browser");
        return;
    }
    const CVamasBlock* first = file->GetBlock(blocks.front());
    if (first == nullptr)
        return;
    m_spectrum->SaveTileList(2);
    CEditSampleIdDlg dlg;
    dlg.m_block_id = first->GetBlockIdentifier();
    dlg.m_sample_id = first->GetSampleIdentifier();
    first->GetSpeciesLabel(dlg.m_species);
    first->GetTransitionLabel(dlg.m_transition);
    dlg.m_mfp_exponent = first->GetMfpExponent();
    dlg.m_escape_depth_type = first->GetEscapeDepthType();
    bool* switches[4] = {&dlg.m_update_block_id, &dlg.m_update_sample_id, &dlg.m_update_species,
                         &dlg.m_update_transition};
    for (int i = 0; i < 4; ++i)
        *switches[i] = g_identifier_switches[i];
    dlg.m_info = "Apply to ALL SELECTED VAMAS Blocks ALL Files";
    const int code = dlg.DoModal();
    // False means the user did not confirm and nothing was changed, so there is nothing to put
    // back.
    if (!ApplySampleIdDialog(code, dlg, blocks))
        return;
    // The selection is emptied first so that exactly the remembered blocks end up selected, and
    // the tiles return from the slot saved above.
    m_browser.ClearSelection(false);
    m_browser.SelectBlocks(blocks, false);
    m_spectrum->RestoreTileList(2);
    // Only new block or sample ids on OK need the headers rebuilt here.
    if (code == qx::IDOK && (dlg.m_update_block_id || dlg.m_update_sample_id))
        m_spectrum->RefreshTileHeaders();
    Repaint();
}

// Carries out the action of the button pressed. Returns false only when the confirmation list is
// declined or cannot be shown; a No to a question or a Cancel gives true, and the caller then
// restores selection and tiles.
bool CBrowserGridView::ApplySampleIdDialog(int code, const CEditSampleIdDlg& dlg, const std::vector<int>& blocks)
{
    CVamasFile* file = m_browser.GetVamasFile();
    const auto confirm = [this] {
        const std::vector<int> active = m_spectrum->GetActiveTileBlocks();
        const CVamasFile* shown = m_browser.GetVamasFile();
        // The list is made relative to the first block of the active tile. Without such a block
        // there is no confirmation, and the action is dropped.
        const CVamasBlock* reference = active.empty() || shown == nullptr ? nullptr : shown->GetBlock(active.front());
        if (reference == nullptr)
            return false;
        std::vector<std::string> names, labels;
        CBrowserView::ListSelectedBlocks(names, labels, true, reference);
        CCopyVamasBlocksDlg confirmation(labels, names, 8);
        return confirmation.DoModal() == qx::IDOK;
    };
    // Used after label changes within this file: region list first, then the order notice, then
    // the grid.
    const auto relabel = [this, file] {
        file->BuildSpectralRegionList();
        CBrowserView::BlockOrderChanged(m_browser.GetDocument());
        RebuildView();
    };
    switch (code) {
    case qx::IDOK: {
        if (!confirm())
            return false;
        // Row order sets the identifier kind: row 0 is kind 1 and row 3 is kind 4. The strings are
        // only pointed to, so the dialog must outlive the table.
        const std::pair<bool, const std::string*> fields[4] = {{dlg.m_update_block_id, &dlg.m_block_id},
                                                               {dlg.m_update_sample_id, &dlg.m_sample_id},
                                                               {dlg.m_update_species, &dlg.m_species},
                                                               {dlg.m_update_transition, &dlg.m_transition}};
        bool any = false;
        for (int kind = 1; kind <= 4; ++kind) {
            // Stored for unticked fields too, so the next dialog opens with the same ticks.
            g_identifier_switches[kind - 1] = fields[kind - 1].first;
            if (fields[kind - 1].first) {
                CBrowserView::SetIdentifierAllFiles(kind, *fields[kind - 1].second);
                any = true;
            }
        }
        // One closing call with kind 0 follows all the single changes. With sample id and
        // transition ticked, the calls are 2, 4 and then 0.
        if (any)
            CBrowserView::SetIdentifierAllFiles(0, {});
        return true;
    }
    case CEditSampleIdDlg::kApplyEscapeDepthId:
        if (!confirm())
            return false;
        // Kinds 5 and 6 carry the exponent and the escape depth type; both are set before the
        // active tile is rescaled.
        CBrowserView::SetEscapeDepthAllFiles(5, dlg.m_mfp_exponent);
        CBrowserView::SetEscapeDepthAllFiles(6, dlg.m_escape_depth_type);
        m_spectrum->RescaleActiveTile();
        return true;
    case CEditSampleIdDlg::kEndAlign:
        if (!qx::Desktop().Ask("This operation will alter the Element/Transition fields and set the SampleId to the "
                               "Block Id.\n\nContinue?"))
            return true;
        // Labels each selected block by the middle of its energy range; blocks without an abscissa
        // are skipped and keep all their fields.
        for (int b : blocks) {
            CVamasBlock* block = file->GetBlock(b);
            double start = 0.0;
            double width = 0.0;
            if (block == nullptr || !RawRange(*block, start, width))
                continue;
            block->SetSampleIdentifier(block->GetBlockIdentifier());
            // Clamped before the conversion, because casting a double outside the range of int is
            // undefined. The fraction is cut off.
            int centre = static_cast<int>(std::clamp(start + width / 2.0, -1e9, 1e9));
            // A range of more than 500 counts as a survey; exactly 500 is still named by its
            // centre.
            if (width > 500.0) {
                block->SetSpeciesLabel("Wide");
            } else {
                // For these techniques the stored kinetic centre is turned into a binding energy.
                // With source 1486.6, start 1193.6 and width 20, the centre 1203 becomes 283.
                if (block->GetTechnique() == kTechniqueUPS || block->GetTechnique() == kTechniqueXPS) {
                    double source = 0.0;
                    block->GetSourceEnergy(source);
                    centre = static_cast<int>(std::clamp(source - centre, -1e9, 1e9));
                }
                // Rounds down to a multiple of 5, so 283 gives "280". floor also takes negative
                // centres downwards: -3 gives "-5", where integer division would give 0.
                block->SetSpeciesLabel(qx::Format("%d", static_cast<int>(std::floor(centre / 5.0)) * 5));
            }
            block->SetTransitionLabel("");
        }
        relabel();
        return true;
    case CEditSampleIdDlg::kReassignPhiId:
        if (!qx::Desktop().Ask("This operation will alter the Element/Transition fields\n\nContinue?"))
            return true;
        // Goes through every block of the file, not just the selection.
        for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
            CVamasBlock* block = file->GetBlock(b);
            double start = 0.0;
            double width = 0.0;
            if (block == nullptr || !RawRange(*block, start, width))
                continue;
            if (width > 500.0) {
                block->SetSpeciesLabel("Wide");
                block->SetTransitionLabel("");
                continue;
            }
            e_units units{};
            double atomic = 0.0;
            // Narrow blocks without this parameter keep their labels.
            if (!block->GetAdditionalParameter("PHI_AtomicNumber", units, atomic))
                continue;
            // The number is limited to 0 to 200 before the cast, and the line is looked up within
            // the range as stored.
            const std::string name =
                FindStrongestLineInRange(GetAppElementLibrary(), static_cast<int>(std::clamp(atomic, 0.0, 200.0)),
                                         start, start + width);
            // When no line falls in the range, the present labels stay.
            if (!name.empty()) {
                block->SetSpeciesLabel(name);
                block->SetTransitionLabel("");
            }
        }
        relabel();
        return true;
    // Cancel arrives here with nothing changed.
    default:
        return true;
    }
}

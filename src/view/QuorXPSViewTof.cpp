// The view's time-of-flight mass commands: fitting and removing the
// time-to-mass calibration of the active tile's spectra, and switching the
// abscissa of SIMS depth profiles between cycles and etch time.
#include "view/QuorXPSView.h"

#include "commands/CommandIds.h"
#include "pages/display/ToFCalibTypeDlg.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"

namespace {

constexpr const char* kCalibrationFailed = "Failed to calibrate mass scale.\nPlease check mass formulae in region names.";

// Kept for the run of the program, shared by all views.
int g_calibration_type = 0;          // 0 "C, t0 Quadratic", 1 "3 Parameter Quadratic"
// The number is used directly as the variable index of the blocks' abscissa, so its values cannot
// be renumbered freely.
int g_profile_abscissa_variable = 0;  // 0 cycles, 2 etch time

}  // namespace

void CQuorXPSView::RegisterToFCommands()
{
    AddCommand(cmd::kCalibrateToF, [this] { OnCalibrateToFSpectra(); });
    AddCommand(cmd::kResetMassCalibration, [this] { OnResetMassCalibration(); });
    AddCommand(cmd::kCyclesEtchTime, [this] { OnCyclesEtchTime(); });
}

// Gives the tile's blocks in the order of its indices, leaving out indices for which the file
// returns no block. The result is empty when there is no document or the tile's indices cannot be
// had. The pointers come from the file and are not owned by the list.
std::vector<CVamasBlock*> CQuorXPSView::ActiveTileBlocks()
{
    std::vector<CVamasBlock*> blocks;
    CVamasFile* file = m_view_document ? m_view_document->GetVamasFile() : nullptr;
    std::vector<int> indices;
    if (file == nullptr || !GetActiveTileBlockIndices(indices))
        return blocks;
    for (int index : indices) {
        if (CVamasBlock* block = file->GetBlock(index))
            blocks.push_back(block);
    }
    return blocks;
}

// Calibrates the blocks one after the other, and on a failure lets the user go on or stop. Blocks
// calibrated before a stop keep their new scale, so the document is marked as modified however the
// loop ended. The tiles are refreshed even when the dialog was cancelled.
void CQuorXPSView::OnCalibrateToFSpectra()
{
    if (m_view_document == nullptr || m_view_document->GetVamasFile() == nullptr || !HasActiveTile())
        return;
    const std::vector<CVamasBlock*> blocks = ActiveTileBlocks();
    if (!blocks.empty()) {
        CToFCalibTypeDlg dialog;
        // The dialog starts with the type accepted last; a cancelled dialog does not change it.
        dialog.m_type = g_calibration_type;
        if (dialog.DoModal() == qx::IDOK) {
            g_calibration_type = dialog.m_type;
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                // Type 1 is passed on as 1 and any other value as 0.
                if (CalibrateToFMassFromRegions(*blocks[i], g_calibration_type == 1 ? 1 : 0))
                    continue;
                const std::string head =
                    "Warning: Spectrum with Block ID = " + blocks[i]->GetBlockIdentifier() + " " + kCalibrationFailed;
                // After the last block there is nothing left to abort, so a plain message replaces
                // the question. With three blocks, a failure at index 0 or 1 asks and one at index
                // 2 only tells.
                if (i + 1 == blocks.size()) {
                    qx::Desktop().Message(head);
                    break;
                }
                if (qx::Desktop().Ask(head + "\nAbort now?"))
                    break;
            }
            m_view_document->SetModified(true);
        }
    }
    RefreshAllTiles();
}

// Puts the blocks of the active tile back on a time scale after a confirmation. Declining changes
// no block, but the tiles are still rescaled.
void CQuorXPSView::OnResetMassCalibration()
{
    if (m_view_document == nullptr || m_view_document->GetVamasFile() == nullptr || !HasActiveTile())
        return;
    const std::vector<CVamasBlock*> blocks = ActiveTileBlocks();
    if (!blocks.empty() && qx::Desktop().Ask("Reset Calibration for All Time Spectra in Active Tile?")) {
        for (CVamasBlock* block : blocks) {
            block->SetToFMassCalibration(0.0, 1.0, 0.0);
            block->SetToFMassCalibrationPoints("None");
            // The label is trimmed and lower-cased first, so " TIME BIN " also counts as a time
            // scale. Such blocks keep their start and increment; other SIMS blocks get start 0 and
            // increment 1, which puts channel 7 at abscissa 7.
            if (block->GetTechnique() == kTechniqueSIMS && qx::ToLower(qx::Trim(block->GetAbscissaLabel())) != "time bin") {
                block->SetAbscissaStart(0.0);
                block->SetAbscissaIncrement(1.0);
                block->SetAbscissaLabel("Time Bin");
                block->SetAbscissaUnits(kUnitsDimensionless);
            }
        }
        m_view_document->SetModified(true);
    }
    RescaleAllTiles(true);
}

// Switches between index 0 and index 2 for the whole file, not just for the active tile's blocks.
void CQuorXPSView::OnCyclesEtchTime()
{
    g_profile_abscissa_variable = g_profile_abscissa_variable == 0 ? 2 : 0;
    CVamasFile* file = m_view_document ? m_view_document->GetVamasFile() : nullptr;
    if (file == nullptr)
        return;
    const CVamasExp& exp = file->GetExperiment();
    // Only irregular scans in this experiment mode have their blocks changed; for other documents
    // the tiles are merely rescaled.
    if (exp.GetExperimentMode() == kModeSDPSV && exp.GetScanMode() == kScanIrregular) {
        for (int i = 0; i < file->GetNumberOfBlocks(); ++i) {
            CVamasBlock* block = file->GetBlock(i);
            // A block for which the chosen variable cannot serve as profile axis keeps the
            // abscissa it has.
            if (block->GetTechnique() == kTechniqueSIMS && block->IsProfileAxisVariable(g_profile_abscissa_variable))
                block->SetAbscissaVariableIndex(g_profile_abscissa_variable);
        }
    }
    RescaleAllTiles(true);
}

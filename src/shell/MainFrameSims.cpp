// The SIMS commands of the main frame: the dynamic SIMS sheet, the
// unit-mass split and the mass spectra of ToF time-bin spectra, and the ISS
// geometry of the active tile's blocks.
#include "shell/MainFrame.h"
#include "shell/DataOpsLink.h"

#include "dataops/MergeVamasFiles.h"
#include "commands/CommandIds.h"
#include "pages/sims/DynamicSIMSPrSh.h"
#include "pages/sims/ISSInformation.h"
#include "pages/sims/MSToFSplitAMUDlg.h"
#include "pages/sims/NoMassBinsDlg.h"
#include "platform/DesktopServices.h"
#include "settings/DisplaySettings.h"
#include "sims/MassSpectraFromTimeBins.h"
#include "sims/UnitMassSplit.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

void CMainFrame::AddSimsCommands()
{
    AddCommand(cmd::kDynamicSims, [this] { OpenDynamicSIMSSheet(); });
    AddCommand(cmd::kUnitMassSpectra, [this] { SplitIntoUnitMassSpectra(); });
    AddCommand(cmd::kTimeBinsToMassBins, [this] { MassBinsFromTimeBins(); });
    AddCommand(cmd::kIssInformation, [this] { EditIssInformation(); });
}

int CMainFrame::OpenDynamicSIMSSheet()
{
    // An open sheet is raised with its state kept; the settings below are applied only to a newly
    // made one.
    if (m_dynamic_sims) {
        m_dynamic_sims->BringToTop();
        return 0;
    }
    m_dynamic_sims = std::make_unique<CDynamicSIMSPrSh>(&m_sims_link, 0);
    m_dynamic_sims->m_show_buttons = false;
    m_dynamic_sims->m_minimize_box = true;
    if (const CDisplaySettings* settings = GetDisplaySettings()) {
        // Font sizes from 1 to 200 are taken as the growth in pixels. Zero, negative and larger
        // values, such as 201, leave the sheet's own value.
        if (settings->m_dialog_font_size > 0 && settings->m_dialog_font_size <= 200)
            m_dynamic_sims->m_grow_pixels = settings->m_dialog_font_size;
    }
    CDynamicSIMSPrSh* sheet = m_dynamic_sims.get();
    // The sheet's own window code is still running when it reports closing:
    // it is deleted after that has returned.
    m_dynamic_sims->on_closed = [this, sheet] {
        // Only the current sheet may be moved to the closed list, and only once, because the move
        // leaves m_dynamic_sims empty.
        if (m_dynamic_sims.get() != sheet)
            return;
        m_closed_dynamic_sims.push_back(std::move(m_dynamic_sims));
        // Deletion waits for the posted call, which does nothing if the frame has been destroyed
        // in the meantime.
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                m_closed_dynamic_sims.clear();
        });
    };
    if (!m_dynamic_sims->Create()) {
        m_dynamic_sims.reset();
        return -1;
    }
    return 0;
}

void CMainFrame::UpdateDynamicSIMSSheet()
{
    if (m_dynamic_sims)
        m_dynamic_sims->Refresh();
}

bool CMainFrame::IsDynamicSIMSCalibrationActive() const
{
    // A closed sheet counts as no active calibration.
    return m_dynamic_sims && m_dynamic_sims->IsCalibrationPageActive();
}

void CMainFrame::CloseDynamicSIMSSheet()
{
    if (m_dynamic_sims) {
        // The handler must go before the window: otherwise closing could move the sheet to the
        // closed list and post a deletion that this method already does.
        m_dynamic_sims->on_closed = nullptr;
        m_dynamic_sims->DestroyWindow();
        m_dynamic_sims.reset();
    }
    m_closed_dynamic_sims.clear();
}

void CMainFrame::SplitIntoUnitMassSpectra()
{
    CVamasFile* file = m_sims_link.GetCurrentFile();
    std::vector<int> blocks;
    if (file == nullptr || !m_sims_link.GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    // Every block is checked before the dialog opens, so a single unsuitable one ends the command
    // with nothing made. The split loop below relies on this when it dereferences GetBlock without
    // a test.
    for (int index : blocks) {
        const CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            return;
        if (!block->IsToFTimeBinSpectrum()) {
            qx::Desktop().Message(CUnitMassSplit::NotTimeBinMessage(*block));
            return;
        }
    }
    CMSToFSplitAMUDlg dialog;
    if (dialog.DoModal() != qx::IDOK)
        return;
    const SUnitMassSplitOptions options = dialog.Accept();
    std::vector<std::unique_ptr<CVamasFile>> made;
    for (int index : blocks) {
        std::unique_ptr<CVamasFile> split;
        // A block that can't be split is left out and the rest go on: of three blocks with one
        // failure, two files are merged.
        if (CUnitMassSplit::SplitToUnitMassBlocks(*file, *file->GetBlock(index), options, split))
            made.push_back(std::move(split));
    }
    if (made.empty())
        return;
    std::vector<CVamasFile*> sources;
    // The merge gets borrowed pointers, so the files in made must live until it has returned.
    for (const auto& f : made)
        sources.push_back(f.get());
    std::unique_ptr<CVamasFile> merged = CMergeVamasFiles().MergeFilesByExpVariable(sources, false);
    if (!merged)
        return;
    std::string path;
    const std::string title = CUnitMassSplit::ResultTitle(file->GetFileName(), &path);
    // The blocks now come from several files, so the region list and the block numbers are built
    // for the merged file before the document takes it over.
    merged->BuildSpectralRegionList();
    merged->RenumberBlocks();
    // Titled "<name>_unit_amu", its file "<name>_unit_amu.vms" with no folder: not saved yet.
    CDataOpsLink::OpenNewDocument(std::move(merged), title, path);
}

void CMainFrame::MassBinsFromTimeBins()
{
    CVamasFile* file = m_sims_link.GetCurrentFile();
    std::vector<int> blocks;
    if (file == nullptr || !m_sims_link.GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    // Only the first block of the tile is converted, unlike the unit-mass split, which takes them
    // all.
    const CVamasBlock* block = file->GetBlock(blocks[0]);
    if (block == nullptr)
        return;
    if (!block->IsToFTimeBinSpectrum()) {
        qx::Desktop().Message(CMassSpectraFromTimeBins::kNoCalibration);
        return;
    }
    CNoMassBinsDlg dialog(CMassSpectraFromTimeBins::RememberedViewBins());
    if (dialog.DoModal() != qx::IDOK)
        return;
    // The accessor returns a reference, so this stores the count that the next dialog starts from.
    // It is kept even when the conversion below fails.
    CMassSpectraFromTimeBins::RememberedViewBins() = dialog.m_bins;
    std::unique_ptr<CVamasFile> result;
    std::string message;
    const std::string title = m_sims_link.GetDocumentTitle();
    if (!CMassSpectraFromTimeBins::FromBlock(title, *file, *block, dialog.m_bins, result, message)) {
        // A failure without a message ends quietly.
        if (!message.empty())
            qx::Desktop().Message(message);
        return;
    }
    if (result) {
        // The name is copied out beforehand because the move empties result, and the order in
        // which call arguments are evaluated is not fixed.
        const std::string name = result->GetFileName();
        m_sims_link.OpenNewDocument(std::move(result), name);
    }
}

void CMainFrame::EditIssInformation()
{
    CVamasFile* file = m_sims_link.GetCurrentFile();
    std::vector<int> indices;
    // The first block must exist, since the dialog is filled from it.
    if (file == nullptr || !m_sims_link.GetActiveTileBlockIndices(indices) || indices.empty() ||
        file->GetBlock(indices[0]) == nullptr)
        return;
    CISSInformation dialog;
    dialog.LoadFrom(*file->GetBlock(indices[0]));
    if (dialog.DoModal() != qx::IDOK)
        return;
    std::vector<CVamasBlock*> blocks;
    for (int index : indices)
        blocks.push_back(file->GetBlock(index));
    // The dialog showed the first block's values, but OK applies its entries to all blocks of the
    // tile.
    dialog.ApplyTo(blocks);
    m_sims_link.InvalidateView();
}

// The browser pane's block operations that reach beyond the browser: regions
// made from the block labels, mass spectra from the time-bin spectra of the
// selection, as a new document.
#include "shell/BrowserPane.h"

#include "app/AppLibraries.h"
#include "elements/ElementLib.h"
#include "elements/blocks/BlockIdentify.h"
#include "commands/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/QuantLink.h"
#include "pages/sims/NoMassBinsDlg.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "sims/MassSpectraFromTimeBins.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

// Null while the pane has no frame, or when the main window is of another type.
CMainFrame* CBrowserPane::MainFrame() const
{
    qx::CFrameWnd* frame = GetParentFrame();
    return frame ? dynamic_cast<CMainFrame*>(frame->GetMainWindow()) : nullptr;
}

void CBrowserPane::AddBlockOperationCommands()
{
    // Both stay enabled; without a file they do nothing.
    const auto always = [](qx::CCmdUI& ui) { ui.Enable(true); };
    AddCommand(cmd::kAddRegions, [this] { AddRegionsFromLabels(); }, always);
    AddCommand(cmd::kTimeToMassSelection, [this] { MassSpectraFromSelection(); }, always);
}

// Works on the selected blocks in place: existing regions are looked for first, the user is asked
// if there are some, and only then is a block changed. The main frame is required from the start
// because its quantification sheet is updated at the end.
void CBrowserPane::AddRegionsFromLabels()
{
    if (GetAppElementLibrary()) {
        for (CElementLib* library : {GetAppElementLibrary(), GetAppCrossSectionLibrary(), GetAppQuantLibrary()})
            library->BuildIndex("", nullptr);
    }
    CMainFrame* main = MainFrame();
    CVamasFile* file = m_link.GetVamasFile();
    if (main == nullptr || file == nullptr)
        return;
    const std::vector<int> blocks = GetSelectedBlocks();
    // Counts blocks that have regions, not the regions themselves. With three blocks selected
    // holding 0, 2 and 5 regions the count is 2 and the question is asked; with no regions in them
    // it is 0 and the work goes ahead unasked.
    int with_regions = 0;
    for (int index : blocks)
        if (const CVamasBlock* block = file->GetBlock(index))
            with_regions += block->GetNumberOfRegions() > 0 ? 1 : 0;
    if (with_regions > 0 &&
        qx::Desktop().Message("Create Regions From Element/Transitions.\nExisting regions will be deleted.\nContinue?",
                              qx::MsgButtons::YesNo, qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
        return;
    for (int index : blocks)
        if (CVamasBlock* block = file->GetBlock(index))
            CreateRegionFromLabel(*block, GetAppElementLibrary());
    // Sheet and view are refreshed once, after the whole loop, rather than for each block.
    main->UpdateQuantificationSheet();
    if (CQuorXPSView* view = SpectrumView())
        view->Invalidate();
}

// All or nothing: one missing block, or one that is not a time-bin spectrum, ends the command
// before the dialog opens. The blocks are passed on in browser row order, whatever order they were
// selected in.
void CBrowserPane::MassSpectraFromSelection()
{
    CVamasFile* file = m_link.GetVamasFile();
    if (file == nullptr)
        return;
    const std::vector<int> selected = GetSelectedBlocksInRowOrder();
    if (selected.empty())
        return;
    std::vector<const CVamasBlock*> blocks;
    for (int index : selected) {
        const CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            return;
        // Stops at the first unsuitable block and names it in the message; the blocks after it are
        // not looked at.
        if (!block->IsToFTimeBinSpectrum()) {
            qx::Desktop().Message(std::string(CMassSpectraFromTimeBins::kNoCalibration) + "\n" +
                                  block->GetBlockIdentifier());
            return;
        }
        blocks.push_back(block);
    }
    CNoMassBinsDlg dialog(CMassSpectraFromTimeBins::RememberedBrowserBins());
    if (dialog.DoModal() != qx::IDOK)
        return;
    // RememberedBrowserBins gives a reference, so this assignment sets the number the dialog opens
    // with next time. It is stored before the conversion and thus kept even if that fails, while
    // cancelling the dialog leaves the old number.
    CMassSpectraFromTimeBins::RememberedBrowserBins() = dialog.m_bins;
    std::unique_ptr<CVamasFile> result;
    std::string message;
    if (!CMassSpectraFromTimeBins::FromSelection(m_link.GetDocumentTitle(), *file, blocks, dialog.m_bins, result,
                                                 message)) {
        // A failure that brings no message ends the command silently.
        if (!message.empty())
            qx::Desktop().Message(message);
        return;
    }
    CMainFrame* main = MainFrame();
    if (result && main != nullptr) {
        // Copied before the move. Asking the file for its name within the call's own argument list
        // could come after `result` had given the file up.
        const std::string name = result->GetFileName();
        CQuantLink(*main).OpenNewDocument(std::move(result), name);
    }
}

/*
 * Builds a property page that lists the blocks of the active tile, copies their RSFs or sputter
 * rates to selected blocks, and starts concentration profiles for the open files. The list stores
 * no text: RefreshSourceList sets the row count and SourceText looks each cell up through
 * m_context on request. Copying is delegated to CSimsSelectionCopy and the profiles to
 * CSimsAllFilesProfiles. The nanometre choice outlives a page through SharedNanometres.
 */
#include "pages/sims/DSIMSCopyRSFs.h"

#include "app/AppOpenBrowsers.h"
#include "browser/dialogs/CopyVamasBlocksDlg.h"
#include "pages/sims/SimsAllFilesProfiles.h"
#include "pages/sims/SimsContext.h"
#include "pages/sims/SimsSelectionCopy.h"
#include "platform/DataExchange.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

CDSIMSCopyRSFs::CDSIMSCopyRSFs(ISimsContext* context)
    : CPropertyPage(kIdd, "Prepare Profiles", qx::CSize(246, 249)), m_nanometres(SharedNanometres()), m_context(context)
{
    AddButton(kSelectMatching, "Select Matching Blocks ", 0, qx::CRect(7, 7, 239, 21));
    AddButton(kSelectAndDisplay, "Select and Display Matching Blocks ", 0, qx::CRect(7, 25, 239, 39));
    AddStatic(-1, "Source VAMAS Blocks Overlaid in the Active Tile", qx::CRect(7, 46, 239, 56));
    AddList(kSourceList, qx::CRect(7, 59, 239, 160), qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerData);
    AddButton(kCopyRsfs, "Copy RSFs to Matching Selected VBs", 0, qx::CRect(7, 165, 239, 179));
    AddButton(kCopySputterRates, "Copy Sputter Rates to All Selected VBs", 0, qx::CRect(7, 183, 239, 197));
    AddGroupBox(-1, "SNMS Quantification", qx::CRect(7, 201, 239, 245));
    AddCheckBox(kNanometres, "Use Nanometres", qx::CRect(14, 212, 120, 224));
    AddButton(kAtomicByFile, "Atomic % by File", 0, qx::CRect(14, 227, 100, 241));
    AddButton(kMassByFile, "Mass % by File", 0, qx::CRect(110, 227, 196, 241));

    OnClicked(kSelectMatching, [this] {
        if (m_context != nullptr)
            m_context->SelectMatchingBlocks(false);
    });
    OnClicked(kSelectAndDisplay, [this] {
        if (m_context != nullptr)
            m_context->SelectMatchingBlocks(true);
    });
    OnClicked(kCopyRsfs, [this] { OnCopyToSelection(true); });
    OnClicked(kCopySputterRates, [this] { OnCopyToSelection(false); });
    OnClicked(kAtomicByFile, [this] { OnProfilesByFile(false); });
    OnClicked(kMassByFile, [this] { OnProfilesByFile(true); });
    qx::CListCtrl& list = List(kSourceList);
    // With virtual rows the list asks for text through the callback, so the row count set in
    // RefreshSourceList has to match the blocks that SourceText can find.
    list.virtual_rows = true;
    list.single_select = true;
    list.on_get_text = [this](int row, int column) { return SourceText(row, column); };
}

// Returns a reference to a function-local static, so callers both read and assign the one value
// that page instances share.
int& CDSIMSCopyRSFs::SharedNanometres()
{
    static int value = 1;
    return value;
}

bool CDSIMSCopyRSFs::OnInitDialog()
{
    // Read again before the base class initialises the page, since the shared value may have
    // changed after this object was constructed.
    m_nanometres = SharedNanometres();
    const bool focus = CPropertyPage::OnInitDialog();
    RefreshSourceList();
    return focus;
}

void CDSIMSCopyRSFs::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kNanometres, m_nanometres);
}

// Without a window, a current file or any blocks in the active tile, this returns early and leaves
// the list as it was.
void CDSIMSCopyRSFs::RefreshSourceList()
{
    std::vector<int> blocks;
    if (m_context == nullptr || m_context->GetCurrentFile() == nullptr || !m_context->GetActiveTileBlockIndices(blocks) ||
        blocks.empty() || !HasWindow())
        return;
    qx::CListCtrl& list = List(kSourceList);
    list.SetItemCount(0);
    // Columns are inserted on the first successful refresh only; m_columns serves as both the
    // guard and the next index. Each takes three sevenths of the client width, so 700 pixels give
    // 300 per column.
    if (m_columns == 0) {
        const int width = list.GetClientSize().cx * 3 / 7;
        list.InsertColumn(m_columns++, "Block Id", qx::ListAlign::Left, width);
        list.InsertColumn(m_columns++, "Match String", qx::ListAlign::Left, width);
    }
    list.SetItemCount(static_cast<int>(blocks.size()));
    UpdateData(false);
}

// The tile's blocks are fetched anew on each call, so they may have changed since the row count
// was set. A row that no longer has a block yields a single space.
std::string CDSIMSCopyRSFs::SourceText(int row, int column) const
{
    std::vector<int> blocks;
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(blocks) || row < 0 ||
        row >= static_cast<int>(blocks.size()))
        return " ";
    const CVamasBlock* block = file->GetBlock(blocks[static_cast<std::size_t>(row)]);
    if (block == nullptr)
        return " ";
    std::string text;
    if (column == 0) {
        text = block->GetBlockIdentifier();
    } else if (column == 1) {
        std::string species, transition;
        block->GetSpeciesLabel(species);
        block->GetTransitionLabel(transition);
        text = species + " " + transition;
    }
    // An unknown column or a text of 1024 characters or more is replaced by the cell's position:
    // row 3, column 1 gives "3 , 1".
    if (column > 1 || text.size() >= 1024)
        text = qx::Format("%d , %d", row, column);
    return text;
}

// The first block of the active tile acts as the active one and must exist in either case. For
// RSFs each block found in the tile becomes a source, while for sputter rates the active block is
// the only source. The view is redrawn only if Run returns a positive result.
void CDSIMSCopyRSFs::OnCopyToSelection(bool rsf)
{
    CVamasFile* file = m_context ? m_context->GetCurrentFile() : nullptr;
    std::vector<int> blocks;
    if (file == nullptr || !m_context->GetActiveTileBlockIndices(blocks) || blocks.empty())
        return;
    const CVamasBlock* active = file->GetBlock(blocks[0]);
    if (active == nullptr)
        return;
    std::vector<const CVamasBlock*> sources;
    if (rsf) {
        for (int index : blocks)
            if (const CVamasBlock* block = file->GetBlock(index))
                sources.push_back(block);
    } else {
        sources.push_back(active);
    }
    if (CSimsSelectionCopy::Run(*active, sources,
                                rsf ? CSimsSelectionCopy::kRsfWhenMatched : CSimsSelectionCopy::kSputterRate) > 0)
        m_context->InvalidateView();
}

void CDSIMSCopyRSFs::OnProfilesByFile(bool mass_percent)
{
    if (!UpdateData(true))
        return;
    // Stored before the dialog opens, so the choice of units is remembered even if the user then
    // cancels.
    SharedNanometres() = m_nanometres;
    IOpenBrowsers* open = GetAppOpenBrowsers();
    if (open == nullptr)
        return;
    std::vector<std::string> labels, ids;
    CSimsAllFilesProfiles::ListSources(*open, labels, ids);
    if (labels.empty())
        return;
    // The dialog serves only as a confirmation: its lists are moved in, and Create works from the
    // open browsers, not from anything chosen in the dialog.
    CCopyVamasBlocksDlg dialog(std::move(labels), std::move(ids), kQuantifyProfilesAction);
    if (dialog.DoModal() != qx::IDOK)
        return;
    CSimsAllFilesProfiles::Create(*open, mass_percent, m_nanometres != 0);
}

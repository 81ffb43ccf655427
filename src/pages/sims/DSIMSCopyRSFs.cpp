#include "pages/sims/DSIMSCopyRSFs.h"

#include "pages/sims/SimsContext.h"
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
        if (select_matching_blocks)
            select_matching_blocks(false);
    });
    OnClicked(kSelectAndDisplay, [this] {
        if (select_matching_blocks)
            select_matching_blocks(true);
    });
    OnClicked(kCopyRsfs, [this] {
        if (copy_to_selection)
            copy_to_selection(true);
    });
    OnClicked(kCopySputterRates, [this] {
        if (copy_to_selection)
            copy_to_selection(false);
    });
    for (int id : {kAtomicByFile, kMassByFile}) {
        OnClicked(id, [this, id] {
            if (!UpdateData(true))
                return;
            SharedNanometres() = m_nanometres;
            if (profiles_by_file)
                profiles_by_file(id == kMassByFile, m_nanometres != 0);
        });
    }
    qx::CListCtrl& list = List(kSourceList);
    list.virtual_rows = true;
    list.single_select = true;
    list.on_get_text = [this](int row, int column) { return SourceText(row, column); };
}

int& CDSIMSCopyRSFs::SharedNanometres()
{
    static int value = 1;
    return value;
}

bool CDSIMSCopyRSFs::OnInitDialog()
{
    m_nanometres = SharedNanometres();
    const bool focus = CPropertyPage::OnInitDialog();
    RefreshSourceList();
    return focus;
}

void CDSIMSCopyRSFs::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kNanometres, m_nanometres);
}

void CDSIMSCopyRSFs::RefreshSourceList()
{
    std::vector<int> blocks;
    if (m_context == nullptr || m_context->GetCurrentFile() == nullptr || !m_context->GetActiveTileBlockIndices(blocks) ||
        blocks.empty() || !HasWindow())
        return;
    qx::CListCtrl& list = List(kSourceList);
    list.SetItemCount(0);
    if (m_columns == 0) {
        const int width = list.GetClientSize().cx * 3 / 7;
        list.InsertColumn(m_columns++, "Block Id", qx::ListAlign::Left, width);
        list.InsertColumn(m_columns++, "Match String", qx::ListAlign::Left, width);
    }
    list.SetItemCount(static_cast<int>(blocks.size()));
    UpdateData(false);
}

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
    if (column > 1 || text.size() >= 1024)
        text = qx::Format("%d , %d", row, column);
    return text;
}

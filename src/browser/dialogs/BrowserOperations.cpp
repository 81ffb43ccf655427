/*
 * Builds the controls and collects the selected blocks in the constructor, so both lists are ready
 * before the dialog opens. The list control works with virtual rows: it is given a row count and
 * fetches its text through CellText. OnInitDialog runs the base class first and then
 * FillBlockList, which sets up columns and count. DoDataExchange ties the options to the members.
 */
#include "browser/dialogs/BrowserOperations.h"

#include "browser/BrowserView.h"
#include "platform/DataExchange.h"

namespace {
constexpr size_t kOperationsTextLimit = 1024;
}

// Returned by reference so that the data exchange can write to it; all instances share the one
// value, and a new dialog starts from the last choice.
int& CBrowserOperations::QuantificationChoice()
{
    static int choice = 0;
    return choice;
}

CBrowserOperations::CBrowserOperations(const CVamasBlock* source_block)
    : CDialog(kIdd, "Browser Operations", {321, 281}), m_source_block(source_block)
{
    BeginColumns();
    BeginGroup(-1, "Propagate");
    BeginRow();
    AddCheckBox(kRegionsId, "Regions");
    AddCheckBox(kProcessingId, "Processing");
    AddCheckBox(kAnnotationId, "Annotation");
    AddCheckBox(kRegionErrorBarsId, "Region Error Bars");
    EndRow();
    BeginRow();
    AddCheckBox(kComponentsId, "Components");
    AddCheckBox(kAutoFitId, "Auto Fit Comps");
    AddCheckBox(kCompErrorBarsId, "Comp Error Bars");
    EndRow();
    EndGroup();
    AddCheckBox(kMatchSpeciesId, "Match Species/Transition");
    BeginGroup(-1, "Quantification");
    BeginRow();
    // The four ids must stay consecutive and in this order, because the choice is the offset from
    // the first: kFirstQuantId + 2 is choice 2, the components.
    AddRadioButton(kFirstQuantId, "None", {}, qx::kStyleGroup);
    AddRadioButton(kFirstQuantId + 1, "Regions");
    AddRadioButton(kFirstQuantId + 2, "Comps");
    AddRadioButton(kFirstQuantId + 3, "Combined");
    EndRow();
    EndGroup();
    NextColumn();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup);
    AddButton(qx::IDCANCEL, "Cancel");
    EndColumns();
    AddStatic(kSourceId, "Source: ");
    AddList(kListId, {}, qx::kStyleOwnerData | qx::kStyleShowSelAlways);
    qx::CListCtrl& list = List(kListId);
    list.virtual_rows = true;
    // The callback captures `this`, so the dialog object must stay in place while the list can ask
    // for text.
    list.on_get_text = [this](int row, int column) { return CellText(row, column); };
    m_all_match = CBrowserView::ListSelectedBlocks(m_block_ids, m_file_labels, true, source_block) != 0;
}

bool CBrowserOperations::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillBlockList();
    return true;
}

void CBrowserOperations::FillBlockList()
{
    qx::CListCtrl& list = List(kListId);
    if (list.GetItemCount() > 0)
        list.SetItemCount(0);
    // Columns are inserted once, however often the list is refilled; a width of 400 is split into
    // 100 and 300.
    if (m_column_count == 0) {
        const int width = list.GetClientSize().cx;
        list.InsertColumn(0, "Selected Block Id.", qx::ListAlign::Left, width / 4);
        list.InsertColumn(1, "File Name", qx::ListAlign::Left, width * 3 / 4);
        m_column_count = 2;
    }
    m_item_count = static_cast<int>(m_block_ids.size());
    list.SetItemCount(m_item_count);
    list.Invalidate();
}

std::string CBrowserOperations::CellText(int row, int column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_block_ids.size())
        return " ";
    const auto r = static_cast<size_t>(row);
    std::string text;
    // File names are shown only when there is one for each block, since otherwise the shared index
    // could pair a block with the wrong file or run past the end.
    if (column == 0)
        text = m_block_ids[r];
    else if (column == 1 && m_file_labels.size() == m_block_ids.size())
        text = m_file_labels[r];
    return text.empty() || text.size() >= kOperationsTextLimit ? std::string(" ") : text;
}

void CBrowserOperations::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kComponentsId, m_components);
    qx::DDX_Check(dx, kProcessingId, m_processing);
    qx::DDX_Check(dx, kRegionsId, m_regions);
    qx::DDX_Check(dx, kMatchSpeciesId, m_match_species);
    qx::DDX_Check(dx, kRegionErrorBarsId, m_region_error_bars);
    qx::DDX_Text(dx, kSourceId, m_source_text);
    qx::DDX_Check(dx, kAnnotationId, m_annotation);
    qx::DDX_Check(dx, kAutoFitId, m_auto_fit);
    qx::DDX_Check(dx, kCompErrorBarsId, m_comp_error_bars);
    qx::DDX_Radio(dx, kFirstQuantId, QuantificationChoice());
}

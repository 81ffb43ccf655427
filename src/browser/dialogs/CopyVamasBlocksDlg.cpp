/*
 * Lists blocks with their files, either for copying them or for another action on them. One
 * constructor gathers the selected blocks itself; the other takes finished lists and an action
 * code, which ActionRow turns into a caption row. Both use Declare for the controls, and
 * OnInitDialog later adapts the dialog to the action and fills the list, whose text comes from
 * CellText on request.
 */
#include "browser/dialogs/CopyVamasBlocksDlg.h"

#include "browser/BrowserView.h"
#include "platform/DataExchange.h"

namespace {
// A text of this length or more is shown as a blank; 1023 characters still appear.
constexpr size_t kCopyListTextLimit = 1024;

// ActionRow refers to these captions by index, so their order is fixed. Index 0 is a filler that
// keeps the real captions at 1 to 17.
constexpr const char* kCopyActionCaptions[] = {
    "",
    "Apply Range Calibration to Listed Blocks",
    "Apply 1st Component Calibration to Listed Blocks",
    "Copy Component Names to Listed Blocks",
    "Copy Region Names to Listed Blocks",
    "Copy Region RSFs to Listed Blocks",
    "Copy Region Start and End to Listed Blocks",
    "Copy Region Av Width to Listed Blocks",
    "Copy Region and Component TAGs to Listed Blocks",
    "Copy Component RSFs to Listed Blocks",
    "Copy Region TAGs to Listed Blocks",
    "Copy SIMS/SNMS RSFs to Listed Blocks",
    "Copy when Matched SIMS/SNMS RSFs to Listed Blocks",
    "Copy SIMS/SNMS Sputter Rates to Listed Blocks",
    "Quantify SNMS Profiles",
    "Copy VAMAS blocks using Expression List",
    "Reverse Min Component Area in Listed Blocks",
    "Action Applies to Listed Blocks",
};
// Index of the expression list caption above; it must move along with that entry.
constexpr int kCopyExpressionListRow = 15;
}  // namespace

// Codes and captions are ordered differently, so a code must never be used as a row directly: code
// 5 gives row 8 and code 16 gives row 6.
int CCopyVamasBlocksDlg::ActionRow(int action_code)
{
    // Code -> caption row; codes 0, 14 and any other are the range calibration.
    static constexpr int kRows[] = {1, 2, 3, 4, 5, 8, 9, 10, 17, 11, 12, 13, 14, 15, 1, 16, 6, 7};
    if (action_code < 0 || action_code >= static_cast<int>(std::size(kRows)))
        return 1;
    return kRows[action_code];
}

const char* CCopyVamasBlocksDlg::ActionCaption(int row)
{
    return row >= 1 && row < static_cast<int>(std::size(kCopyActionCaptions)) ? kCopyActionCaptions[row] : "";
}

CCopyVamasBlocksDlg::CCopyVamasBlocksDlg() : CDialog(kIdd, "Copy Selected VAMAS Blocks", {345, 215})
{
    Declare();
    CBrowserView::ListSelectedBlocks(m_block_labels, m_file_labels, false, nullptr);
}

// File labels come first here, while ListSelectedBlocks takes the block labels first. Both have
// the same type, so the compiler does not notice a swap.
CCopyVamasBlocksDlg::CCopyVamasBlocksDlg(std::vector<std::string> file_labels, std::vector<std::string> block_labels,
                                         int action_code)
    : CDialog(kIdd, "Copy Selected VAMAS Blocks", {345, 215}),
      m_block_labels(std::move(block_labels)),
      m_file_labels(std::move(file_labels)),
      m_action_row(ActionRow(action_code))
{
    Declare();
}

void CCopyVamasBlocksDlg::Declare()
{
    BeginRow();
    AddCheckBox(kProcessedOnlyId, "Processed Data Only");
    AddCheckBox(kIncrementId, "Increment Exp Variable");
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
    AddList(kListId, {}, qx::kStyleOwnerData | qx::kStyleShowSelAlways);
    qx::CListCtrl& list = List(kListId);
    list.virtual_rows = true;
    list.on_get_text = [this](int row, int column) { return CellText(row, column); };
}

bool CCopyVamasBlocksDlg::OnInitDialog()
{
    // Rows 1 to 17 have a caption of their own; any other value keeps the copy title and both
    // check boxes.
    if (m_action_row >= 1 && m_action_row <= 17) {
        ShowControl(kProcessedOnlyId, false);
        ShowControl(kIncrementId, false);
        SetCaption(ActionCaption(m_action_row));
    }
    // The base class result is held back until the list is filled and then passed on.
    const bool focus = CDialog::OnInitDialog();
    FillList();
    return focus;
}

void CCopyVamasBlocksDlg::FillList()
{
    qx::CListCtrl& list = List(kListId);
    if (m_row_count > 0)
        list.SetItemCount(0);
    // The headings are chosen on the first fill only, so m_action_row has to be set by then.
    if (m_column_count == 0) {
        const int width = list.GetClientSize().cx;
        list.InsertColumn(0, m_action_row == kCopyExpressionListRow ? "Status" : "Selected Block Id.", qx::ListAlign::Left,
                          width / 4);
        list.InsertColumn(1, "File Name", qx::ListAlign::Left, width * 3 / 4);
        m_column_count = 2;
    }
    m_row_count = static_cast<int>(m_block_labels.size());
    list.SetItemCount(m_row_count);
    list.Invalidate();
}

std::string CCopyVamasBlocksDlg::CellText(int row, int column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_block_labels.size())
        return " ";
    const auto r = static_cast<size_t>(row);
    std::string text;
    // Block and file share one index, so file names need a list of equal length.
    if (column == 0)
        text = m_block_labels[r];
    else if (column == 1 && m_file_labels.size() == m_block_labels.size())
        text = m_file_labels[r];
    return text.empty() || text.size() >= kCopyListTextLimit ? std::string(" ") : text;
}

// Both boxes are exchanged even when an action has hidden them.
void CCopyVamasBlocksDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kProcessedOnlyId, m_processed_only);
    qx::DDX_Check(dx, kIncrementId, m_increment_exp_variable);
}

/*
 * Keeps the row labels in the list in step with those stored in the VAMAS file and handles their
 * editing. ApplyStoredRowLabels either copies the stored labels to the list or builds new ones
 * from the blocks, as two document flags direct. OnLeftDoubleClick decides when a label qualifies
 * for editing, and OnEndLabelEdit writes the new text to both places and may pass it on to the
 * sample identifiers.
 */
#include "browser/BrowserView.h"

#include "platform/DesktopServices.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

// The label is held by every cell of the row, so all of them are written.
void CBrowserView::SetListLabel(int list_row, const std::string& text)
{
    const int entry = GetListRowEntry(list_row);
    if (entry < 0)
        return;
    for (auto& cell : m_rows[static_cast<size_t>(entry)]->m_cells)
        cell.m_row_label = text;
}

void CBrowserView::ApplyStoredRowLabels()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr || file->m_row_label_mode == 0 || m_document == nullptr)
        return;
    const int rows = static_cast<int>(m_list_entries.size());
    const int stored = file->GetNumberOfRowLabels();
    // Read before it is lowered, so one change of order is acted on once.
    bool ask = m_document->GetBlockOrderChanged();
    m_document->SetBlockOrderChanged(false);
    // A file without stored labels has nothing to copy, which forces the rebuilding below.
    if (stored < 1) {
        ask = true;
        m_document->SetReinitialiseRowLabels(true);
    }
    // `stored` was read before this call, so the loops below still know how many labels the file
    // had.
    file->SetNumberOfRowLabels(rows);
    for (int r = 0; r < std::min(stored, rows); ++r)
        SetListLabel(r, file->GetRowLabel(r));
    if (!m_document->GetReinitialiseRowLabels()) {
        // With 3 stored labels and 5 rows, rows 0 to 2 took theirs above, and rows 3 and 4 now
        // store the text the list shows.
        for (int r = stored; r < rows; ++r)
            file->SetRowLabel(r, GetListText(r, 0));
        return;
    }
    m_document->SetReinitialiseRowLabels(false);
    // With no stored labels the sample identifier is taken without a question.
    bool use_sample = stored == 0;
    if (ask && stored > 0)
        use_sample = qx::Desktop().Ask("The order of the VAMAS block in the Browser may have changed:"
                                       "\nInitialising the Row Labels using first line of the VAMAS Block comment."
                                       "\n\nWould you like to use the VAMAS Block Sample Id instead?");
    for (int r = 0; r < rows; ++r) {
        const CBrowserItem& row = *m_rows[static_cast<size_t>(GetListRowEntry(r))];
        // The first cell that holds a block speaks for the whole row.
        const auto first = std::find_if(row.m_cells.begin(), row.m_cells.end(),
                                        [](const CBrowserColumn& c) { return c.HoldsBlock(); });
        const CVamasBlock* block = first != row.m_cells.end() ? file->GetBlock(first->m_block) : nullptr;
        if (block == nullptr) {
            file->SetRowLabel(r, GetListText(r, 0));
            continue;
        }
        std::string label;
        if (ask) {
            if (use_sample) {
                label = block->GetSampleIdentifier();
            } else {
                std::vector<std::string> lines;
                block->GetCommentLines(lines);
                if (!lines.empty())
                    label = lines.front();
            }
        }
        // Otherwise the file the block was copied from (empty when it was not copied).
        if (label.empty())
            label = block->GetOriginFileName();
        file->SetRowLabel(r, label);
        SetListLabel(r, label);
    }
}

// The first double click on a row only remembers it and returns false. A further one on the same
// row returns true if it hits the label column, the anchor row is valid and the file is in edit
// mode.
bool CBrowserView::OnLeftDoubleClick(int list_row, int list_column)
{
    m_last_header_column = -1;
    m_header_click_count = 0;
    const CVamasFile* file = GetVamasFile();
    if (file == nullptr || GetListRowEntry(list_row) < 0)
        return false;
    if (list_row != m_label_edit_item) {
        m_label_edit_item = list_row;
        return false;
    }
    const bool edit_mode = file->m_row_label_mode != 0;
    if (list_column == 0 && GetListRowEntry(m_anchor_row) >= 0 && edit_mode) {
        m_label_edit_item = m_anchor_row;
        return true;
    }
    return false;
}

// True means the sample identifiers were updated too; after a "no" to that question the result is
// false, yet the new label stays.
bool CBrowserView::OnEndLabelEdit(int list_row, const std::string* text)
{
    m_label_edit_item = -1;
    CVamasFile* file = GetVamasFile();
    if (file == nullptr || text == nullptr || GetListRowEntry(list_row) < 0)
        return false;
    if (file->m_row_label_mode == 0) {
        qx::Desktop().Message("Browser is not in Edit Mode.\nRow Label has NOT been altered.");
        return false;
    }
    std::vector<int> selected;
    if (GetSelectedBlocks(selected, false) == 0)
        return false;
    std::vector<int> row_blocks;
    // The first selected block must lie in the edited row: for row 4 GetRowBlocks has to return 5.
    // The call also fills `row_blocks` for the update below.
    if (GetRowBlocks(selected.front(), row_blocks) != list_row + 1)
        return false;
    SetListLabel(list_row, *text);
    file->SetRowLabel(list_row, *text);
    if (m_document != nullptr)
        m_document->SetModified();
    SelectionChanged();
    if (!qx::Desktop().Ask("The Row Label has been edited.\n\nUpdate SampleId from Row Label?"))
        return false;
    for (int b : row_blocks)
        if (CVamasBlock* block = file->GetBlock(b))
            block->SetSampleIdentifier(*text);
    if (m_document != nullptr) {
        // The two flags make the next ApplyStoredRowLabels rebuild the labels and ask for their
        // source.
        m_document->SetReinitialiseRowLabels(true);
        m_document->SetBlockOrderChanged(true);
        m_document->BlocksChanged();
    }
    return true;
}

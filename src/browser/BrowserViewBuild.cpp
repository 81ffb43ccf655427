#include "browser/BrowserView.h"

#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

#include <string>

int CBrowserView::BuildRows(std::vector<std::unique_ptr<CBrowserItem>>& rows)
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    const int regions = file->GetSpectralRegionCount();
    const int blocks = file->GetNumberOfBlocks();
    if (regions < 1 || blocks < 1)
        return 0;
    rows.clear();
    rows.resize(static_cast<size_t>(blocks));
    const bool edit_mode = file->m_row_label_mode != 0;

    // Keys of the rows in row-number order, with their row-array entries.
    std::vector<std::string> keys;
    std::vector<int> entries;
    for (int i = 0; i < blocks; ++i) {
        const CVamasBlock* block = file->GetBlock(i);
        if (block == nullptr)
            continue;
        std::string key, label, text;
        const std::string& sample = block->GetSampleIdentifier();
        if (edit_mode) {
            key = label = sample;
            text = m_show_sample_id ? sample + ":" + block->GetBlockIdentifier() : block->GetBlockIdentifier();
        } else {
            double value = 0.0;
            if (!file->FormatBlockLabelVariableValue(i, &value, label))
                continue;
            key = label;
            if (m_show_block_index) {
                key += sample;
                std::string stamp;
                if (file->FormatBlockDateStamp(i, &value, stamp) && !stamp.empty())
                    key += stamp;
            }
            text = m_show_sample_id ? sample + ":" + label + ":" + block->GetBlockIdentifier()
                                    : block->GetBlockIdentifier();
        }
        if (m_show_block_index)
            text = qx::Format("vb%d: ", i) + text;
        int column = -1;
        std::string region_name;
        if (!file->FindBlockSpectralRegion(i, &column, region_name) || column < 0 || column >= regions)
            continue;

        int found = -1;
        if (!key.empty()) {
            for (size_t r = 0; r < keys.size(); ++r) {
                if (keys[r] == key && !rows[static_cast<size_t>(entries[r])]->IsCellFilled(column)) {
                    found = static_cast<int>(r);
                    break;
                }
            }
        }
        if (found < 0) {
            rows[static_cast<size_t>(i)] = std::make_unique<CBrowserItem>(regions);
            found = static_cast<int>(keys.size());
            keys.push_back(key);
            entries.push_back(i);
        }
        CBrowserItem& row = *rows[static_cast<size_t>(entries[static_cast<size_t>(found)])];
        CBrowserColumn& cell = row.m_cells[static_cast<size_t>(column)];
        cell.m_row = found;
        cell.m_column = column;
        cell.m_block = i;
        cell.m_text = text;
        cell.m_row_label = label;
        if (found == 0) {
            cell.Select();
            row.UpdateRowHighlight();
            if (column == 0) {
                cell.m_mark = 1;
                cell.m_mark_colour = qx::RGB(255, 0, 0);
            }
        }
    }
    return 1;
}

void CBrowserView::Rebuild()
{
    m_rows.clear();
    if (GetVamasFile() == nullptr)
        return;
    ClearSelection(true);
    ApplyDisplayOptions();
    if (!BuildRows(m_rows))
        m_rows.clear();
}

int CBrowserView::GetNumberOfRows() const
{
    int count = 0;
    for (const auto& row : m_rows)
        count += row ? 1 : 0;
    return count;
}

const CBrowserItem* CBrowserView::GetRowEntry(int entry) const
{
    return entry >= 0 && entry < GetRowArraySize() ? m_rows[static_cast<size_t>(entry)].get() : nullptr;
}

CBrowserItem* CBrowserView::FindRow(int row)
{
    for (auto& item : m_rows) {
        if (!item)
            continue;
        for (const auto& cell : item->m_cells) {
            if (cell.m_column >= 0) {
                if (cell.m_row == row)
                    return item.get();
                break;
            }
        }
    }
    return nullptr;
}

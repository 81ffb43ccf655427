#include "browser/BrowserView.h"

#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

#include <string>
#include <unordered_map>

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

    // Per row key: its rows (row-array entries) in row-number order, and per
    // cell column the first of them whose cell may still be empty (cells
    // only fill, so that position never moves back).
    struct KeyRows {
        std::vector<int> entries;
        std::unordered_map<int, size_t> first_open;
    };
    std::unordered_map<std::string, KeyRows> rows_by_key;
    std::vector<int> row_number_of_entry(static_cast<size_t>(blocks), -1);
    int row_count = 0;
    bool have_last_value = false;
    double last_value = 0.0;
    std::string last_label;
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
            // Neighbouring blocks mostly share a label value: format each run once.
            double value = 0.0;
            if (!file->GetBlockLabelVariableValue(i, &value))
                continue;
            if (!have_last_value || !(value == last_value)) {
                if (!file->FormatBlockLabelVariableValue(i, &value, last_label))
                    continue;
                last_value = value;
                have_last_value = true;
            }
            label = last_label;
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

        CBrowserItem* row = nullptr;
        int row_number = -1;
        KeyRows* same_key = key.empty() ? nullptr : &rows_by_key[key];
        if (same_key != nullptr) {
            size_t& open = same_key->first_open[column];
            while (open < same_key->entries.size() &&
                   rows[static_cast<size_t>(same_key->entries[open])]->IsCellFilled(column))
                ++open;
            if (open < same_key->entries.size()) {
                const auto entry = static_cast<size_t>(same_key->entries[open]);
                row = rows[entry].get();
                row_number = row_number_of_entry[entry];
            }
        }
        if (row == nullptr) {
            rows[static_cast<size_t>(i)] = std::make_unique<CBrowserItem>(regions);
            row = rows[static_cast<size_t>(i)].get();
            row_number = row_count++;
            row_number_of_entry[static_cast<size_t>(i)] = row_number;
            if (same_key != nullptr)
                same_key->entries.push_back(i);
        }
        CBrowserColumn& cell = row->m_cells[static_cast<size_t>(column)];
        cell.m_row = row_number;
        cell.m_column = column;
        cell.m_block = i;
        cell.m_text = text;
        cell.m_row_label = label;
        if (row_number == 0) {
            cell.Select();
            row->UpdateRowHighlight();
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

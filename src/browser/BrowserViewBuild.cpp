/*
 * Builds the browser's grid from the blocks of the open file. Rebuild drives it: it drops the old
 * list and selection, applies the display options, lets BuildRows fill m_rows, and then lists the
 * slots that hold a row in m_list_entries. m_rows has one slot per block, and a row sits in the
 * slot of the first block placed in it, so the array has gaps. The list entries turn a list row
 * into such a slot, and the small accessors at the end hide the gaps from callers.
 */
#include "browser/BrowserView.h"

#include "app/QuorXPSApp.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

// Places each block by two coordinates: its spectral region gives the column, and a text key gives
// the row. Returns 0 without touching `rows` when there is no file, region or block, so the caller
// has to clear them itself.
int CBrowserView::BuildRows(std::vector<std::unique_ptr<CBrowserItem>>& rows)
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    const int regions = file->GetSpectralRegionCount();
    const int blocks = file->GetNumberOfBlocks();
    if (regions < 1 || blocks < 1)
        return 0;
    // Rows of the previous build are reused: a rebuild then allocates almost
    // nothing.
    for (auto& row : rows)
        if (row && row->GetCellCount() == regions)
            m_spare_rows.push_back(std::move(row));
    rows.clear();
    // Slot i stays null unless block i starts a row.
    rows.resize(static_cast<size_t>(blocks));
    const bool edit_mode = file->m_row_label_mode != 0;

    // Rows of one key in row-number order. Most keys own a single row; a key
    // with more rows (two blocks of one key and region) also remembers per
    // cell column the first of its rows whose cell may still be empty (cells
    // only fill, so that position never moves back).
    struct KeyRows {
        std::string key;
        int first = -1;
        std::vector<int> more;
        // Entry 0 is held in `first`, so a key with a single row allocates no vector.
        int Entry(size_t n) const { return n == 0 ? first : more[n - 1]; }
        size_t Count() const { return first < 0 ? 0 : 1 + more.size(); }
    };
    std::vector<KeyRows> key_rows;
    // Key lookup: open addressing over key_rows, the table at most half full.
    std::vector<int> key_slots(1024, -1);
    const auto find_or_add_key = [&](const std::string& k) {
        // The table size is a power of two, 1024 and then doubled, so size - 1 works as a bit mask
        // on the hash.
        const size_t mask = key_slots.size() - 1;
        size_t slot = std::hash<std::string>{}(k) & mask;
        while (key_slots[slot] >= 0) {
            if (key_rows[static_cast<size_t>(key_slots[slot])].key == k)
                return key_slots[slot];
            // Probing ends because at least half of the slots are empty.
            slot = (slot + 1) & mask;
        }
        const int id = static_cast<int>(key_rows.size());
        key_rows.push_back(KeyRows{k, -1, {}});
        key_slots[slot] = id;
        // The 513th key (1026 > 1024) doubles the table to 2048 slots. Each key is entered again
        // because its slot depends on the mask; ids are positions in key_rows and stay valid.
        if (key_rows.size() * 2 > key_slots.size()) {
            key_slots.assign(key_slots.size() * 2, -1);
            const size_t grown_mask = key_slots.size() - 1;
            for (size_t n = 0; n < key_rows.size(); ++n) {
                size_t at = std::hash<std::string>{}(key_rows[n].key) & grown_mask;
                while (key_slots[at] >= 0)
                    at = (at + 1) & grown_mask;
                key_slots[at] = static_cast<int>(n);
            }
        }
        return id;
    };
    // The map key has the key id in the upper 32 bits and the column in the lower 32. The value is
    // a position for KeyRows::Entry, not a slot of `rows`; a new pair starts at 0.
    std::unordered_map<std::uint64_t, size_t> first_open;
    std::string last_key;
    int last_key_id = -1;
    std::vector<int> row_number_of_entry(static_cast<size_t>(blocks), -1);
    int row_count = 0;
    bool have_last_value = false;
    double last_value = 0.0;
    std::string last_label;
    std::string key, label, text, stamp;
    const std::vector<int> block_regions = file->FindSpectralRegionOfEachBlock();
    for (int i = 0; i < blocks; ++i) {
        const CVamasBlock* block = file->GetBlock(i);
        if (block == nullptr)
            continue;
        const std::string& sample = block->GetSampleIdentifier();
        if (edit_mode) {
            key = label = sample;
            text = m_show_sample_id ? sample + ":" + block->GetBlockIdentifier() : block->GetBlockIdentifier();
        } else {
            // Neighbouring blocks mostly share a label value: format each run once.
            double value = 0.0;
            if (!file->GetBlockLabelVariableValue(i, &value))
                continue;
            // Written as !(a == b) so that a NaN, which equals nothing, is formatted each time
            // instead of taking over the previous label.
            if (!have_last_value || !(value == last_value)) {
                if (!file->FormatBlockLabelVariableValue(i, &value, last_label))
                    continue;
                last_value = value;
                have_last_value = true;
            }
            label = last_label;
            // Blocks without a label text still share a row.
            key = label.empty() ? std::string(1, '\x01') : label;
            // With the block index shown, sample and date stamp join the key, so blocks of one
            // label but different samples or stamps go to different rows.
            if (m_show_block_index) {
                key += sample;
                if (file->FormatBlockDateStamp(i, &value, stamp) && !stamp.empty())
                    key += stamp;
            }
            if (m_show_sample_id) {
                text = sample;
                text += ':';
                text += label;
                text += ':';
                text += block->GetBlockIdentifier();
            } else {
                text = block->GetBlockIdentifier();
            }
        }
        if (m_show_block_index)
            text.insert(0, qx::Format("vb%d: ", i));
        const int column = block_regions[static_cast<size_t>(i)];
        if (column < 0)
            continue;
        // The block is told its region index before the range check, so it gets one even when the
        // column lies past the grid and no cell is made.
        file->GetBlock(i)->SetSpectralRegionIndex(column);
        if (column >= regions)
            continue;

        int key_id = -1;
        // Only edit mode can give an empty key, from an empty sample identifier. Such a block
        // joins no other and starts its own row.
        if (!key.empty()) {
            // Neighbouring blocks often share a key, so the hash lookup runs only when the key
            // changes.
            if (key != last_key || last_key_id < 0) {
                last_key = key;
                last_key_id = find_or_add_key(key);
            }
            key_id = last_key_id;
        }
        CBrowserItem* row = nullptr;
        int row_number = -1;
        if (key_id >= 0) {
            const KeyRows& same_key = key_rows[static_cast<size_t>(key_id)];
            const size_t count = same_key.Count();
            size_t open = 0;
            size_t* stored_open = nullptr;
            if (count > 1) {
                stored_open = &first_open[(static_cast<std::uint64_t>(key_id) << 32) | static_cast<std::uint32_t>(column)];
                open = *stored_open;
            }
            // Passes over the key's rows that already have this column. Example: blocks 0 and 3
            // share key and region. Block 0 starts a row in slot 0; block 3 finds that cell
            // filled, `open` reaches the count of 1, and a second row starts in slot 3, leaving
            // first = 0 and more = {3}.
            while (open < count && rows[static_cast<size_t>(same_key.Entry(open))]->IsCellFilled(column))
                ++open;
            if (stored_open != nullptr)
                *stored_open = open;
            if (open < count) {
                const auto entry = static_cast<size_t>(same_key.Entry(open));
                row = rows[entry].get();
                row_number = row_number_of_entry[entry];
            }
        }
        if (row == nullptr) {
            if (!m_spare_rows.empty() && m_spare_rows.back()->GetCellCount() == regions) {
                rows[static_cast<size_t>(i)] = std::move(m_spare_rows.back());
                m_spare_rows.pop_back();
                // A reused row still carries the cells of the previous build and must be emptied
                // before it is filled.
                rows[static_cast<size_t>(i)]->Reset();
            } else {
                rows[static_cast<size_t>(i)] = std::make_unique<CBrowserItem>(regions);
            }
            row = rows[static_cast<size_t>(i)].get();
            // Numbers are handed out in block order, so they rise with the slot index. Rebuild
            // lists the slots in the same order, which makes list row n the row whose cells store
            // m_row = n; drawing compares the two.
            row_number = row_count++;
            row_number_of_entry[static_cast<size_t>(i)] = row_number;
            if (key_id >= 0) {
                KeyRows& same_key = key_rows[static_cast<size_t>(key_id)];
                if (same_key.first < 0)
                    same_key.first = i;
                else
                    same_key.more.push_back(i);
            }
        }
        CBrowserColumn& cell = row->m_cells[static_cast<size_t>(column)];
        cell.m_row = row_number;
        cell.m_column = column;
        cell.m_block = i;
        // `text` and `label` may be moved from, as each pass assigns both again before it reads
        // them.
        cell.m_text = std::move(text);
        cell.m_row_label = std::move(label);
        // The cells of the first row start out selected, and its first column carries the red
        // mark.
        if (row_number == 0) {
            cell.Select();
            row->UpdateRowHighlight();
            if (column == 0) {
                cell.m_mark = 1;
                cell.m_mark_colour = qx::RGB(255, 0, 0);
            }
        }
    }
    m_spare_rows.clear();
    return 1;
}

void CBrowserView::Rebuild()
{
    m_list_entries.clear();
    if (GetVamasFile() == nullptr) {
        m_rows.clear();
        return;
    }
    // A rebuild clears the selection of every browser; one for a file the
    // command server opens touches no other browser and keeps its own
    // header clicks.
    const CQuorXPSApp* app = GetQuorXPSApp();
    if (app != nullptr && !app->m_server_opening_file)
        ClearSelectionAllBrowsers(true);
    else
        ClearSelection(false);
    ApplyDisplayOptions();
    // On 0 the rows of the previous file state would still be there, so they are dropped here.
    if (!BuildRows(m_rows))
        m_rows.clear();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i])
            m_list_entries.push_back(static_cast<int>(i));
    ApplyStoredRowLabels();
}

int CBrowserView::GetListRowEntry(int list_row) const
{
    return list_row >= 0 && list_row < static_cast<int>(m_list_entries.size())
               ? m_list_entries[static_cast<size_t>(list_row)]
               : -1;
}

int CBrowserView::GetNumberOfRows() const
{
    // Counts the rows themselves; the array size would count the empty slots too.
    int count = 0;
    for (const auto& row : m_rows)
        count += row ? 1 : 0;
    return count;
}

// Takes a slot, not a list row. The -1 that GetListRowEntry gives for a bad list row ends as null
// here, so the two calls can be chained without a check between them.
const CBrowserItem* CBrowserView::GetRowEntry(int entry) const
{
    return entry >= 0 && entry < GetRowArraySize() ? m_rows[static_cast<size_t>(entry)].get() : nullptr;
}


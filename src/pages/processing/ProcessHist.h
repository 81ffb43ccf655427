// The "Processing History" page: the active block's history lines, one per
// row (read afresh when a row is drawn), and the commands that edit the
// history as a whole. Every edit that changes the data rebuilds the block
// from its raw data by replaying the kept lines in their order.
#pragma once

#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class CVamasBlock;

class CProcessHist : public qx::CPropertyPage {
public:
    enum : int {
        kList = 1218,
        kPropagate = 1219,
        kApplySelection = 1220,
        kReset = 1221,
        kRemove = 1422,
        kUndo = 1423,
        kResetAll = 1442,
    };
    // Which lines a rebuild keeps.
    enum class Keep { Selected, Unselected, AllButLast };

    CProcessHist();
    bool OnInitDialog() override;

    // Shows `block`'s history (an empty list for null); nothing before the page has its window.
    void LoadHistory(const CVamasBlock* block);
    // The row text: history line `row` of the active block, blank when it
    // does not exist or is 1024 characters or longer.
    std::string RowText(int row) const;

    void OnPropagateFlag();
    void Rebuild(Keep keep);
    void OnResetAll();

    // The suffix that keeps a line from being propagated to other blocks.
    static constexpr const char* kNoPropagate = " Prop = FALSE";
    // `line` with the suffix toggled (cut at its first occurrence when present).
    static std::string TogglePropagate(const std::string& line);
    // The lines kept by `keep`, leaving out lines with "PCA" or "calc".
    static std::vector<std::string> KeptLines(const std::vector<std::string>& lines, const std::vector<bool>& selected,
                                              Keep keep);

private:
    std::vector<bool> SelectedRows(int count);
    bool m_column_inserted = false;
};

// "Copy Selected VAMAS Blocks": lists the blocks an operation will act on,
// one row per block with its file, before the opener carries it out. The
// plain form lists the blocks selected in all open files and offers
// "Processed Data Only" and "Increment Exp Variable"; the action form is
// given its lists and shows the action in its caption.
#pragma once

#include "platform/Dialog.h"

#include <string>
#include <vector>

class CCopyVamasBlocksDlg : public qx::CDialog {
public:
    enum : int { kIdd = 181, kListId = 1372, kProcessedOnlyId = 1373, kIncrementId = 1374 };

    // The plain form over the selections of all open files.
    CCopyVamasBlocksDlg();
    // The action form: `action_code` as the openers pass it.
    CCopyVamasBlocksDlg(std::vector<std::string> file_labels, std::vector<std::string> block_labels, int action_code);

    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The caption row (1 to 17) of an action code.
    static int ActionRow(int action_code);
    // The caption of an action row; empty for row 0 and rows outside 1..17.
    static const char* ActionCaption(int row);
    // The text of a list cell: the label, or a blank for an empty one, one
    // of 1024 characters or more and a row outside the lists.
    std::string CellText(int row, int column) const;
    void FillList();

    std::vector<std::string> m_block_labels;
    std::vector<std::string> m_file_labels;
    int m_action_row = 0;
    bool m_processed_only = false;
    bool m_increment_exp_variable = false;

private:
    void Declare();
    int m_row_count = 0;
    int m_column_count = 0;
};

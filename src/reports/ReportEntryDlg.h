// "Report Entry Editor": edits one row of the Name/Formula table. OK keeps
// the edited row, "Insert" ends with kInsert to insert the edited texts as a
// new row above it, "Delete" ends with kDelete to remove the row.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CReportEntryDlg : public qx::CDialog {
public:
    enum : int { kIdd = 162, kName = 1231, kFormula = 1232, kInsert = 1233, kDelete = 1234 };

    CReportEntryDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_name;
    std::string m_formula;
};

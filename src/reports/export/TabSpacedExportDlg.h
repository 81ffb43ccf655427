// "TAB SPACED ASCII Options": the layout of a TAB/CSV export and the
// construction of the file names of its separate-files layout.
#pragma once

#include "platform/Dialog.h"

class CTabSpacedExportDlg : public qx::CDialog {
public:
    enum { kRowsOfTables = 0, kColumnsOfTables = 1, kSeparateFiles = 2 };
    enum { kIdLayout = 1674, kIdNumberAsPrefix = 1824, kIdIncludeSampleId = 1825, kIdIncludeBlockId = 1826 };

    CTabSpacedExportDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The file-name code of the check boxes, and the boxes from a code.
    int GetFileNameCode() const;
    void SetFileNameCode(int code);

    int m_layout = -1;
    int m_number_as_prefix = 0;
    int m_include_sample_id = 0;
    int m_include_block_id = 0;
};

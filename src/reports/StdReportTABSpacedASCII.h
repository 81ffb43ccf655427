// "Export TAB Spaced ASCII Report": reviews and edits the keyword list of a
// report view's columns. The caller loads it with SetConfiguration, runs it
// modally and reads the list back with GetConfiguration after OK.
#pragma once

#include "platform/Dialog.h"
#include "reports/StdReportConfigList.h"

#include <string>
#include <vector>

class CStdReportTABSpacedASCII : public qx::CDialog {
public:
    enum : int {
        kIdd = 251, kKeywordList = 1825, kConfigList = 1826, kInsertBefore = 1827, kKeywordText = 1828,
        kInsertAfter = 1829, kDelete = 1830
    };

    CStdReportTABSpacedASCII();

    // Loads the first `count` keywords; returns count.
    int SetConfiguration(const std::vector<int>& keywords, int count);
    // The configuration's length; a non-empty one replaces `keywords`.
    void GetConfiguration(std::vector<int>& keywords, int& count) const;

    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The user's actions (also driven by tests).
    void ChooseKeyword(int row);
    void ChooseColumn(int row);
    void OnInsert(bool after);
    void OnDelete();

    const CStdReportConfigList& GetConfigList() const { return m_config; }
    int GetKeywordIndex() const { return m_keyword_index; }
    const std::string& GetKeywordText() const { return m_keyword_text; }

    // A caller's new column set from the dialog's answer: true when the
    // dialog ended with OK and gave fewer than 100 keywords.
    static bool ReviewColumns(std::vector<int>& keywords);

private:
    void FillLists();

    CStdReportConfigList m_config;
    int m_keyword_row = -1;
    std::string m_keyword_text;
    int m_keyword_index = -1;
};

// "Set TAGs for Selected VAMAS Blocks": the tag string to write and whether
// regions, components or both take it. A click on a keyword of the list
// puts it in the tag string.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CSetTagDlg : public qx::CDialog {
public:
    enum : int { kIdd = 250, kTag = 1816, kRegions = 1817, kComponents = 1818, kKeywords = 1820 };
    static constexpr int kMaxTagLength = 1024;

    CSetTagDlg();
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_tag;
    int m_update_regions = 0;
    int m_update_components = 0;

private:
    void FillKeywords();
};

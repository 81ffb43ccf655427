// "Edit Entry": the fields of one element library line. Create, Delete
// and Lineshape end the dialog with their own ids.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CElLibEntry;
class CBlockTransform;

class CElEntryPopupDlg : public qx::CDialog {
public:
    enum : int {
        kIdd = 155,
        kName = 1187,
        kEnergy = 1188,
        kFwhm = 1189,
        kRsf = 1190,
        kLineShape = 1191,
        kSource = 1192,
        kElement = 1193,
        kTransition = 1194,
        kPhoton = 1195,
        kAuger = 1196,
        kCreate = 1197,
        kMisc = 1198,
        kDelete = 1339,
        kLineshapeButton = 1786,
    };

    CElEntryPopupDlg();
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;
    void OnOK() override;

    // The fields from an entry, and back; energies on the block's scale
    // when a transform is given. Fill fails (false) only for a null entry.
    void FillFromEntry(const CElLibEntry& entry, const CBlockTransform* transform);
    // The kind and the nine texts into the entry, through its field texts.
    bool WriteToEntry(CElLibEntry& entry, const CBlockTransform* transform) const;

    std::string m_element;
    std::string m_energy;
    std::string m_fwhm;
    std::string m_line_shape;
    std::string m_name;
    std::string m_rsf;
    std::string m_source;
    std::string m_transition;
    int m_ionisation = -1;
    std::string m_misc;

private:
    // The misc text as the dialog received it: a long one is shown cut short
    // ("..."), and an untouched cut text must not replace the whole one.
    std::string m_misc_shown;
    std::string m_misc_whole;

    void OnLineshape();
};

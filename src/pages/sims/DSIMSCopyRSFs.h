// "Prepare Profiles", the third page of the dynamic SIMS sheet: the blocks
// overlaid in the active tile, the copy of their RSF and sputter-rate
// columns to selected blocks, and the concentration profiles of the files.
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class ISimsContext;

class CDSIMSCopyRSFs : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 241,
        kSourceList = 1705,
        kCopyRsfs = 1706,
        kCopySputterRates = 1707,
        kSelectMatching = 1708,
        kSelectAndDisplay = 1709,
        kAtomicByFile = 1710,
        kMassByFile = 1711,
        kNanometres = 1712,
    };
    // The copy dialog's action code for the quantification of SNMS profiles.
    static constexpr int kQuantifyProfilesAction = 12;

    explicit CDSIMSCopyRSFs(ISimsContext* context = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;
    // One list row per block of the active tile.
    void RefreshSourceList();
    // The text of a source-list cell: block identifier, "species transition".
    std::string SourceText(int row, int column) const;

    // The "Use Nanometres" setting shared while the program runs (on at start).
    static int& SharedNanometres();

    // The buttons, also for the tests.
    // "Copy RSFs to Matching Selected VBs" (each block of the active tile to
    // the selected blocks of the same species and transition) and "Copy
    // Sputter Rates to All Selected VBs" (the active block's).
    void OnCopyToSelection(bool rsf);
    // "Atomic % by File" and "Mass % by File": the profiles of every open
    // file with a selection, after the list of their sources is confirmed.
    void OnProfilesByFile(bool mass_percent);

    int m_nanometres = 1;

private:
    ISimsContext* m_context = nullptr;
    int m_columns = 0;
};

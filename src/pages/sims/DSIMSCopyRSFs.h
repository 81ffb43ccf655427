// "Prepare Profiles", the third page of the dynamic SIMS sheet: the blocks
// overlaid in the active tile, the copy of their RSF and sputter-rate
// columns to selected blocks, and the concentration profiles of the files.
#pragma once

#include "platform/PropertyPage.h"

#include <functional>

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

    explicit CDSIMSCopyRSFs(ISimsContext* context = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;
    // One list row per block of the active tile.
    void RefreshSourceList();
    // The text of a source-list cell: block identifier, "species transition".
    std::string SourceText(int row, int column) const;

    // The "Use Nanometres" setting shared while the program runs (on at start).
    static int& SharedNanometres();
    // The buttons' services (unset: the button does nothing).
    std::function<void(bool display)> select_matching_blocks;
    std::function<void(bool rsf)> copy_to_selection;
    std::function<void(bool mass_percent, bool nanometres)> profiles_by_file;

    int m_nanometres = 1;

private:
    ISimsContext* m_context = nullptr;
    int m_columns = 0;
};

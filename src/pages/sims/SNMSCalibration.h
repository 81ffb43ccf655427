// "SNMS RSF Calculator", the second page of the dynamic SIMS sheet: the SNMS
// parameters of the active tile's first block, the sensitivity factors of
// the tile's blocks and the concentration profiles that use them.
#pragma once

#include "platform/PropertyPage.h"
#include "sims/SnmsCalibration.h"

#include <functional>

class ISimsContext;

class CSNMSCalibration : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 239,
        kBlockName = 1720,
        kList = 1721,
        kConcentration = 1722,
        kWeight = 1723,
        kAtomic = 1724,
        kMassPerMole = 1725,
        kSignalMass = 1726,
        kIntensity = 1727,
        kUpdate = 1728,
        kCalculateSfs = 1729,
        kCalculateRsfs = 1730,
        kAtomicPercent = 1731,
        kMassPercent = 1732,
        kNanometres = 1733,
        kAddMissing = 1734,
        kCopyRsf = 1735,
    };

    explicit CSNMSCalibration(ISimsContext* context = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    // Fills the page from the active tile's first block.
    void Refresh();
    void OnUpdateValues();
    void CalculateFactors(bool relative);
    // "Add Missing Element": a placeholder profile for an element of the
    // standard that was not measured, after asking for the element.
    void OnAddMissingElement();
    // "Copy RSF to Selected VBs": the active block's RSF column to the
    // selected blocks of every open file.
    void OnCopyRsfToSelection();
    // The first selected list row; -1 when none.
    int GetSelectedRow();
    // The "Atomic %" and "Mass %" buttons: the sheet makes the profiles.
    std::function<void(bool mass_percent, bool nanometres)> make_concentration_profiles;

    double m_concentration = 0.0;
    double m_mass_per_mole = 0.0;
    double m_signal_mass = 0.0;
    double m_intensity = 0.0;
    std::string m_block_name;
    int m_nanometres = 1;
    int m_kind = 0;

private:
    void OnMassEdit(int id, bool formula);
    std::vector<int> TileBlocks() const;

    ISimsContext* m_context = nullptr;
    int m_list_rows = 0;
    int m_list_columns = 0;
};

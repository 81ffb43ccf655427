// The dynamic SIMS calibration: the process-wide settings of the
// calibration page and the operations behind its commands, over the
// profiles of an open file. A profile's row (the blocks of one measurement
// in measuring order) is given by the caller, which knows the browser.
// Messages are appended to `messages` in the order they would be shown;
// Yes/No questions are answered by the caller's flags.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CIsotopeMassTable;
class CVamasBlock;
class CVamasFile;

// Per-cycle columns of a dynamic SIMS profile.
namespace dsims {
constexpr int kCounts = 1;
constexpr int kEtchTime = 2;
constexpr int kRsf = 3;
constexpr int kCycleEtchTime = 4;
constexpr int kSputterRate = 5;
constexpr int kMatrixIndex = 6;
constexpr int kInterfaceIndex = 7;
constexpr double kTiny = 1e-200;
constexpr double kSmall = 1e-100;
}  // namespace dsims

struct SDynamicSimsSettings {
    double dose = 1.0;          // atoms/cm2
    double depth = 1.0;         // cm
    double rsf = 1.0;
    double sputter_rate = 1.0;  // cm/s
    double bulk_doped = 1.0;    // atoms/cm3
    bool normalise_to_matrix = true;
    bool subtract_bg = true;
    bool use_bulk_doped = false;
    bool elemental_rsf = false;
    bool nanometres = true;
    // Values kept for the depth-at-cycle dialog.
    double depth_at_cycle = 1.0;  // cm
    double atom_density = 1.0;
    bool calc_rsf = false;

    // The one set every page shares while the program runs.
    static SDynamicSimsSettings& Shared();
};

class CDynamicSimsCalibration {
public:
    using Messages = std::vector<std::string>;

    // Relative abundance of the implant isotope (species + transition, blanks
    // removed) in `isotopes` with "Elemental RSF", else 1; -1 for an unknown
    // isotope. Here and below, null `isotopes` reads the built-in table.
    static double ImplantAbundance(const CVamasBlock& block, bool elemental, CIsotopeMassTable* isotopes);

    // Compute RSF: from the implant (block `implant`) of known dose, or from
    // a bulk-doped standard; updates settings.rsf. False when nothing was
    // computed.
    static bool ComputeRsf(CVamasFile& file, int implant, bool use_ref_signal, SDynamicSimsSettings& settings,
                           Messages& messages, CIsotopeMassTable* isotopes);
    // Compute Sputter Rate: depth over the row's total sputter time, 1 when
    // that time is 0. False, the setting unchanged, when a block of the row
    // before the one with the total sputter time lacks the etch-time column.
    static bool ComputeSputterRate(CVamasFile& file, const std::vector<int>& row, SDynamicSimsSettings& settings);
    // The cycle Define Depth by Cycle works on: the one selected row, the
    // last cycle with none selected; -1 without column 7. False (with the
    // message) for several selected rows.
    static bool ChooseDepthCycle(const CVamasBlock& profile, const std::vector<int>& selected, int& cycle,
                                 Messages& messages);
    // The dialog's OK: stores its values, the crater depth, the sputter rate
    // and, with "Calc RSF", the RSF from the atom density at the cycle.
    static void ApplyDepthAtCycle(CVamasFile& file, int profile, const std::vector<int>& row, int cycle,
                                  double depth_nm, double atom_density, bool calc_rsf,
                                  SDynamicSimsSettings& settings, Messages& messages, CIsotopeMassTable* isotopes);
    // Sputter rates in the dialog's units (Angstrom per minute).
    static double ToAngstromPerMinute(double cm_per_second) { return cm_per_second * 60.0 / 1e-8; }
    static double FromAngstromPerMinute(double value) { return value * 1e-8 / 60.0; }
    // The dose check run after both Apply commands; changes nothing.
    static void CheckImplantDose(const CVamasFile& file, int implant, const SDynamicSimsSettings& settings,
                                 Messages& messages, CIsotopeMassTable* isotopes);

    // Define Surf/BG: a "Peak" region (no background) from cycle 2 to n/3
    // and a "Background" region (mean) over the last third but one cycle,
    // on each block with 8 cycles or more, in order. At the first block that
    // has regions `replace_regions` is asked once: false ends the command
    // there (the blocks before keep their new regions), true removes the
    // regions of every block before its new ones. The number of blocks
    // given regions.
    static int DefineSurfaceAndBackground(CVamasFile& file, const std::vector<int>& blocks,
                                          const std::function<bool()>& replace_regions);
    static constexpr const char* kRegionsExistQuestion = "Warning: Regions already exist.\nCreate new regions?";

    // Define Matrix (column 6) or Define Interface (column 7) for one
    // profile: the selected cycles of every row block get the profile's
    // index; with none selected, every cycle when `apply_all`. False, with
    // "Please make a selection in the adjacent table.", when nothing was set.
    static bool DefineIndex(CVamasFile& file, int profile, const std::vector<int>& row, int column,
                            const std::vector<int>& selected, bool apply_all, Messages& messages);
    // The question asked before DefineIndex with no selected cycle.
    static const char* ApplyAllQuestion(int column);
    // Apply RSF/SR to Matrix (column 6) or Interface (column 7).
    static bool ApplyRsfAndSputterRate(CVamasFile& file, int implant, const std::vector<int>& row, int column,
                                       const std::vector<int>& selected, const SDynamicSimsSettings& settings,
                                       Messages& messages, CIsotopeMassTable* isotopes);
    // Restore RSF/SR, "RSF:" and "Sputter Rate (cm/s):": the values of the
    // one selected cycle into the settings.
    static bool TakeCycleValues(const CVamasBlock* profile, const std::vector<int>& selected, bool take_rsf,
                                bool take_sputter_rate, SDynamicSimsSettings& settings, Messages& messages);
    // The reference signal offered by the "Ref. Signal ..." dialog, and what
    // its OK does to the row.
    static double ReferenceSignalOffer(CVamasBlock& profile);
    static void SetReferenceSignal(CVamasFile& file, int profile, const std::vector<int>& row, double value);

    // Text of a cycle-table cell (columns "Matrix Index", "Interface", "RSF",
    // "Sputter Rate cm/s", "Counts"); "N/A" outside the column's values.
    static std::string CycleCellText(const CVamasFile& file, const CVamasBlock& profile, int row, int column);
};

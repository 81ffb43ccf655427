// Small dynamic SIMS profiles and calibrated depth profiles for the tests.
#pragma once

#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <memory>
#include <string>
#include <vector>

namespace sims_test {

// Profile columns: 1 counts, 2 etch time, 3 RSF, 4 cycle etch time, 5 sputter
// rate, 6 matrix index, 7 interface index, 8 collection time.
struct ProfileColumns {
    // Each vector holds one entry per cycle and must be as long as counts, because FillProfile
    // takes the number of points from counts and indexes the other seven without a check.
    std::vector<double> counts, etch, rsf, cycle_etch, rate, matrix, interface, time;
};

// Uniform columns: cycles of `cycle_time` seconds, etch time i + 1 times it.
inline ProfileColumns Uniform(const std::vector<double>& counts, double cycle_time = 1.0, double rsf = 1.0,
                              double rate = 1e-7, double matrix = 0.0)
{
    ProfileColumns c;
    const std::size_t n = counts.size();
    c.counts = counts;
    for (std::size_t i = 0; i < n; ++i) {
        // This is the etch time at the end of the cycle, so a cycle_time of 2 gives 2, 4, 6 and
        // never 0.
        c.etch.push_back(cycle_time * static_cast<double>(i + 1));
        c.rsf.push_back(rsf);
        c.cycle_etch.push_back(cycle_time);
        c.rate.push_back(rate);
        c.matrix.push_back(matrix);
        // The interface index is -1 in every cycle and no parameter changes it; a test that needs
        // another value has to edit the returned columns.
        c.interface.push_back(-1.0);
        c.time.push_back(cycle_time);
    }
    return c;
}

inline void FillProfile(CVamasBlock& b, const ProfileColumns& c, const std::string& id)
{
    static const char* kLabels[9] = {"Cycles", "Counts", "Etch Time", "RSF (atoms/cc)", "Cycle Etch-time (Sec)",
                                     "Sputter Rate cm/Sec", "Matrix Index", "Interface Index",
                                     "Cycle Collection-time (Sec)"};
    b.SetTechnique(kTechniqueSIMS);
    b.SetBlockIdentifier(id);
    b.SetSpeciesLabel(id);
    b.SetNumberOfCorrespondingVariables(9);
    for (int k = 0; k < 9; ++k)
        b.SetCorrespondingVariable(k, kLabels[k], kUnitsDimensionless);
    // Variable 1, the counts, is the active one, since variable 0 only numbers the cycles.
    b.SetActiveVariableIndex(1);
    b.SetAbscissaStart(0.0);
    b.SetAbscissaIncrement(1.0);
    const int n = static_cast<int>(c.counts.size());
    b.AllocateOrdinates(n);
    // The order must follow kLabels from its second entry on. Variable 0 has no column, so
    // variable k reads columns[k - 1]: variable 3, the RSF, comes from columns[2].
    const std::vector<double>* columns[8] = {&c.counts,     &c.etch,   &c.rsf,       &c.cycle_etch,
                                             &c.rate,       &c.matrix, &c.interface, &c.time};
    for (int k = 0; k < 9; ++k) {
        int count = 0;
        double* v = nullptr;
        b.GetOrdinateArray(k, count, v);
        for (int i = 0; i < n; ++i)
            v[i] = k == 0 ? i : (*columns[k - 1])[static_cast<std::size_t>(i)];
    }
}

// A file whose blocks are the given profiles, in order.
inline std::unique_ptr<CVamasFile> ProfileFile(const std::vector<ProfileColumns>& profiles)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().ResetForProfile(file->GetExperiment());
    // The blocks must exist before the loop, which dereferences GetBlock(i) for each profile.
    file->SetNumberOfBlocks(static_cast<int>(profiles.size()));
    for (std::size_t i = 0; i < profiles.size(); ++i)
        FillProfile(*file->GetBlock(static_cast<int>(i)), profiles[i], "P" + std::to_string(i));
    return file;
}

}  // namespace sims_test

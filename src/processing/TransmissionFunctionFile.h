// Polynomial transmission functions fitted to selected spectra, put into a
// new file with one fit block and one data block per spectrum; the source
// file is only read.
//  - Create: the intensity per eV of pass energy per second against the
//    abscissa over the pass energy, one coefficient table per pass energy in
//    the experiment comment (the layout transmission loading reads back) and
//    the parameter line of the PHI "TFCParameters:" kind 1001.
//  - FitCurves: the ordinate against the abscissa as they stand (typically
//    transmission-curve blocks), one table per block for the user.
// Blocks without usable data (missing, fewer than two points, unequal
// counts, and for Create no pass energy or dwell time) leave their two
// places empty; a failed fit fails the whole command.
#pragma once

#include "processing/TransmissionCurve.h"

#include <vector>

class CVamasFile;

class CTransmissionFunctionFile {
public:
    using Result = CTransmissionCurve::Result;

    // `degree` outside 3..14 is taken as 4.
    static bool Create(CVamasFile& source, const std::vector<int>& blocks, int degree, Result& result);
    static bool FitCurves(CVamasFile& source, const std::vector<int>& blocks, int degree, Result& result);

private:
    static bool Run(CVamasFile& source, const std::vector<int>& blocks, int degree, bool per_pass_energy,
                    Result& result);
};

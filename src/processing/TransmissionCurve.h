// The analyser's transmission curve from the quantification regions of
// spectra of one sample recorded at several pass energies: each region
// gives one point, its position over the pass energy (the retardation
// ratio) against its area over the pass energy. Regions of one name form a
// series; each series is fitted and scaled to meet the others at a
// reference ratio, and one log-log polynomial through all scaled points is
// the curve. The result is a new file of the series and the curve whose
// experiment comment holds the coefficient table that transmission loading
// reads back; the source file is only read.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CVamasFile;

class CTransmissionCurve {
public:
    struct Result {
        std::unique_ptr<CVamasFile> file;
        std::vector<double> coefficients;  // c0 first
        double reference_ratio = 0.0;
        std::string lens_mode;             // of the first block that names one
        std::string failure;               // why nothing was made

        // Drops the file and coefficients and notes why; false.
        bool Fail(const char* why)
        {
            file.reset();
            coefficients.clear();
            failure = why;
            return false;
        }
    };

    // The curve from the regions of `blocks` (file indices, in order) with a
    // polynomial of `degree`; false, with no file and `failure` set, when a
    // block or region is missing, a pass energy is not above 1e-200, or a
    // fit fails (too few points, a zero or negative ratio or area).
    static bool FromRegions(const CVamasFile& source, const std::vector<int>& blocks, int degree, Result& result);

    // A result file's name: `title` cut before its last '.', then the
    // suffix, the instrument model and the lens mode (each when set and not
    // "Not Specified", cleaned for a file name, after "_") and the time
    // stamp. The curve's suffix "_TransCurve" is appended unless present and
    // joins the model with "_TF_"; another suffix cuts the name where it
    // already occurs (after the first character) before it is appended.
    static std::string ResultName(const std::string& title, const std::string& suffix, const std::string& model,
                                  const std::string& lens, const std::string& stamp);
    // "-" month day year hours minutes seconds, as "-Mar0524142530".
    static std::string TimeStamp(std::time_t when);
};

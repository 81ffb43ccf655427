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

class CVamasExp;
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

    // The curve from the regions of block `reference` placed on copies of
    // `blocks`; each series is scaled by its region's area relative to the
    // reference block's strongest region, and the table has no reference
    // ratio. False when the reference block has no region of positive area,
    // a copy does not carry its regions, or as FromRegions.
    static bool FromReferenceRegions(const CVamasFile& source, int reference, const std::vector<int>& blocks,
                                     int degree, Result& result);

    // The curve from spectra on identical energy bins recorded at several
    // pass energies: per bin, intensity / dwell / PE against E / PE, each bin
    // normalised at a reference ratio (through ten segments for 20 bins or
    // more) and one log-log polynomial through all points. The result file
    // holds the bins, the curve (and the segments) and the coefficient
    // table. `failure` is set only for bins that differ or a missing pass
    // energy; every other failure is silent.
    static bool FromSpectra(const CVamasFile& source, const std::vector<int>& blocks, int degree, Result& result);

    // A result file's name: `title` cut before its last '.', then the
    // suffix, the instrument model and the lens mode (each when set and not
    // "Not Specified", cleaned for a file name, after "_") and the time
    // stamp. The curve's suffix "_TransCurve" is appended unless present and
    // joins the model with "_TF_"; another suffix cuts the name where it
    // already occurs (after the first character) before it is appended.
    static std::string ResultName(const std::string& title, const std::string& suffix, const std::string& model,
                                  const std::string& lens, const std::string& stamp);
    // The curve-from-spectra file's name: `title` cut before its last '.'
    // and at "_vb_regions", "_re-binned" and "_Intensity_PE", then
    // "_Intensity_PE", "_TF_" and the model, the lens mode and the stamp.
    static std::string SpectraResultName(const std::string& title, const std::string& model,
                                         const std::string& lens, const std::string& stamp);
    // "-" month day year hours minutes seconds, as "-Mar0524142530".
    static std::string TimeStamp(std::time_t when);
    // Takes out of a header copied from a source file the coefficient tables
    // that it already holds (curves "TC Coefficients" and functions "TF
    // Coefficients for Pass Energy", with their end lines) and the lines that
    // describe a curve: transmission loading takes the first table it finds,
    // so a result holding an old one would give the old curve.
    static void DropCoefficientTables(CVamasExp& header);

private:
    static std::string AppendModelLensStamp(std::string name, const char* model_joiner, const std::string& model,
                                            const std::string& lens, const std::string& stamp);
};

// Spectra cut into their even- and odd-numbered points (from 0; each half
// has N / 2 points, so an odd last point is in neither), as a new file; the
// source file is only read.
//  - ByOrdinate: one block per source block whose even values become the
//    abscissa and odd values the ordinate (irregular, "MAP" mode).
//  - ByAbscissa: two blocks per source block, the even and the odd points of
//    every variable, each on twice the step.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CVamasFile;

class CSpectrumSplit {
public:
    // False, with no file, when a block is missing or an array cannot be read.
    static bool ByOrdinate(const CVamasFile& source, const std::vector<int>& blocks, std::unique_ptr<CVamasFile>& out);
    // `label_time`: the label variable becomes "Acquisition Time (s)" (the
    // calculator page's split of every tile).
    static bool ByAbscissa(const CVamasFile& source, const std::vector<int>& blocks, bool label_time,
                           std::unique_ptr<CVamasFile>& out);
    // The name of a new document made from `title`: blanks become "_" when
    // asked, cut before the last '.' (after the first character), and the
    // suffix appended unless it is already there.
    static std::string ResultName(const std::string& title, const std::string& suffix, bool underscores);
};

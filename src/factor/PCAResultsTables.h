// The tables that judge a principal component analysis, read from what the
// analysis left in its blocks: per number of factors the eigenvalue, the
// RMS of the spectra reproduced from that many factors, Malinowski's RE, IE
// and IND * 1000 and the chi-square of the reproduction against its
// expectation; and the loadings of every spectrum on every factor.
#pragma once

#include "calculator/ResultsTable.h"

class CVamasBlock;
class CVamasFile;
namespace qx {
class IReporter;
}

class CPCAResultsTables {
public:
    // The analysis that `active` belongs to; a failure stops the filling
    // and leaves what was filled so far. A block without a region when the
    // chi-square needs it: the message, told through `reporter`, and false.
    static bool FillResults(qx::IReporter& reporter, CResultsTable& table, CVamasFile& file,
                            const CVamasBlock& active);
    // The eight titles and seven empty value columns of the results table.
    static void SetResultsTitles(CResultsTable& table);
    // The loadings of every spectrum of the analysis on every factor; false,
    // the list to stay empty, when the table cannot be completed.
    static bool FillLoadings(CResultsTable& table, CVamasFile& file, const CVamasBlock& active);
    // The real errors RE1 .. REc (REc = 0) of the analysis the block list
    // names, r points per factor; empty unless 0 < c < r. Missing blocks
    // count with eigenvalue -1, and an RE over them is -1.
    static std::vector<double> RealErrors(CVamasFile& file, const std::vector<int>& list, int r,
                                          std::vector<double>* eigenvalues = nullptr);
};

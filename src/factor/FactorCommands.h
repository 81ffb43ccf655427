// The multi-block command language of factor analysis: one text applied to
// a list of blocks at once ("PCA %d %d ", "PCA Image %d %d ", "PCA
// Eigenanalysis %d %d %d %d", the ordering processes "PCA data NIPALS",
// "PCA CV=0 NIPALS" and "PCA data ORTHOSORT", the windowed "PCA Order", the
// group rotations "PCA 2x2", "PCA data 2x2" and "PCA full 2x2", "PCA data
// TEST CODE", "Centre Data", "Mean Centre", "divsqrt").
// The dispatcher runs the operation the text names, restores every listed
// block from its saved copy when that operation fails, and replaces the
// text by a report where the language says so. The calculator texts ("calc
// scale", "calc areascale", "calc %c vb%d ..." and "Transmission Raw Data")
// are not restored on failure: blocks done before the failing one keep
// their new data. Ordering processes that write factor copies open their
// abstract-factor images through the documents given; the calculator texts
// read "vb-1" as the reference block given (nothing without one). Why an
// operation stopped is told through the reporter given.
#pragma once

#include <ctime>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;
namespace images {
class IImageDocuments;
}
namespace qx {
class IReporter;
}

class CFactorCommands {
public:
    // TRUE when the text was applied (and for texts outside the language
    // that do not begin with "PCA"); FALSE otherwise.
    static int CalculatePCA(qx::IReporter& reporter, std::string& text, CVamasFile* file,
                            const std::vector<int>& blocks, images::IImageDocuments* documents = nullptr,
                            CVamasBlock* reference = nullptr);
    // RestoreOriginalData on every listed block that exists.
    static void RestoreBlocks(CVamasFile& file, const std::vector<int>& blocks);
    // "[ Saturday December 12 2026 18h02m38s ]" for the local time given.
    static std::string TransmissionStamp(const std::tm& time);

private:
    static int RunScale(const std::string& work, CVamasFile& file, const std::vector<int>& blocks, bool area);
    static int RunBlockArithmetic(const std::string& text, const std::string& work, CVamasFile& file,
                                  const std::vector<int>& blocks, CVamasBlock* reference);
    static int RunTransmission(CVamasFile& file, const std::vector<int>& blocks, CVamasBlock* reference_block);
};

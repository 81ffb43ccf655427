// The view's profile and folder commands carried out by the ToF-SIMS
// reader: one reader per command, merged folder results opened as new
// documents.
#pragma once

#include "view/ToFProfileReaders.h"

class CTriftProfileReaders : public IToFProfileReaders {
public:
    static CTriftProfileReaders& Instance();

    int ProfileFromFiles(std::string& path, const CVamasBlock* block, double threshold) override;
    int ProfileFromXytFiles(std::string& path, const CVamasBlock* block, double threshold, int open) override;
    int ProfileReportFromFiles(std::string& path, CVamasFile* file) override;
    int ProfileReportFromTrfFiles(std::string& path, CVamasFile* file) override;
    int ProfileReportFromSums(std::string& path, CVamasFile* file) override;
    int ProfileReportFromComponents(std::string& path) override;
    int ConvertFolderToLutSpectra(std::string& path) override;
    int ConvertFolderToImage(std::string& path, const CVamasBlock* block) override;
    int ConvertMergeFolder(std::string& path) override;
};

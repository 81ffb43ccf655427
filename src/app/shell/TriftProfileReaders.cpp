/*
 * Forwards each profile, report and conversion request to a temporary CTRIFTFile, so no reader
 * state passes from one call to the next. The path goes through by reference, and the reader may
 * change the caller's string. The two folder conversions also receive OpenMergedDocument, which
 * turns a merged file into a document.
 */
#include "app/shell/TriftProfileReaders.h"

#include "app/QuorXPSApp.h"
#include "app/shell/QuorXPSDoc.h"
#include "formats/sims/TRIFTFile.h"
#include "vamas/VamasFile.h"

namespace {

// A merged folder file becomes a new document saved at `path`.
bool OpenMergedDocument(std::unique_ptr<CVamasFile> file, const std::string& path)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    CQuorXPSDoc* doc = app != nullptr ? app->NewVamasDocument() : nullptr;
    // Returning here leaves the file with the unique_ptr, which frees it.
    if (doc == nullptr)
        return false;
    file->BuildSpectralRegionList();
    doc->SetModifiedFlag(true);
    file->Write(path);
    // Ownership is released only once a document exists to take the raw pointer; owned is then
    // used to finish setting up the file.
    CVamasFile* owned = file.release();
    doc->SetMainVamasFile(owned);
    owned->SetPath(path);
    owned->RenumberBlocks();
    doc->SetPathName(path);
    // Views are updated last, when the file is in place, its blocks are renumbered and both paths
    // are set.
    doc->UpdateAllViews(nullptr);
    return true;
}

}  // namespace

CTriftProfileReaders& CTriftProfileReaders::Instance()
{
    // Created on the first call and shared by all later ones.
    static CTriftProfileReaders readers;
    return readers;
}

int CTriftProfileReaders::ProfileFromFiles(std::string& path, const CVamasBlock* block, double threshold)
{
    return CTRIFTFile().ProfileFromFiles(path, block, threshold);
}

int CTriftProfileReaders::ProfileFromXytFiles(std::string& path, const CVamasBlock* block, double threshold, int open)
{
    return CTRIFTFile().ProfileFromXytFiles(path, block, threshold, open);
}

int CTriftProfileReaders::ProfileReportFromFiles(std::string& path, CVamasFile* file)
{
    return CTRIFTFile().ProfileReportFromFiles(path, file);
}

int CTriftProfileReaders::ProfileReportFromTrfFiles(std::string& path, CVamasFile* file)
{
    return CTRIFTFile().ProfileReportFromTrfFiles(path, file);
}

int CTriftProfileReaders::ProfileReportFromSums(std::string& path, CVamasFile* file)
{
    return CTRIFTFile().ProfileReportFromRefittedFiles(path, file);
}

int CTriftProfileReaders::ProfileReportFromComponents(std::string& path)
{
    return CTRIFTFile().ProfileReportFromComponents(path);
}

int CTriftProfileReaders::ConvertFolderToLutSpectra(std::string& path)
{
    return CTRIFTFile().ConvertFolderToLutSpectra(path, OpenMergedDocument);
}

int CTriftProfileReaders::ConvertFolderToImage(std::string& path, const CVamasBlock* block)
{
    return CTRIFTFile().ConvertFolderToImage(path, block, OpenMergedDocument);
}

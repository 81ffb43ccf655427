/*
 * Runs each ToF-SIMS profile or folder command on a reader built for that one call, whose messages
 * go to the desktop reporter. The folder conversions pass OpenMergedDocument as a callback, which
 * turns the merged file into a document, except for the merge of sum files, which leaves a file on
 * disk that is opened by its path. ConvertMergeFolder chooses among the merges by the extension of
 * the chosen file.
 */
#include "shell/TriftProfileReaders.h"

#include "app/ApplicationLinks.h"
#include "app/ApplicationShell.h"
#include "platform/DesktopReporter.h"
#include "shell/QuorXPSDoc.h"
#include "formats/sims/TRIFTFile.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

namespace {

// A merged folder file becomes a new document saved at `path`.
bool OpenMergedDocument(std::unique_ptr<CVamasFile> file, const std::string& path)
{
    CQuorXPSDoc* doc = CQuorXPSDoc::From(NewAppVamasDocument());
    // Returning here destroys the merged file with its unique_ptr, before anything has been
    // written to `path`.
    if (doc == nullptr)
        return false;
    file->BuildSpectralRegionList();
    doc->SetModifiedFlag(true);
    file->SetReporter(qx::DesktopReporter());
    // A failed save is said; the document holds the file all the same, modified.
    const qx::CFileResult saved = file->Write(path, GetAppProgressOwner());
    // A failure without a reason shows no message; in either case the steps below still run and
    // the result is true.
    if (!saved.Ok() && !saved.reason.empty())
        qx::Desktop().Message(saved.reason);
    // `file` is empty after release, so the raw pointer is kept for the path and block numbers set
    // below.
    CVamasFile* owned = file.release();
    doc->SetMainVamasFile(owned);
    owned->SetPath(path);
    owned->RenumberBlocks();
    doc->SetPathName(path);
    // Comes last so that the views update with the file, its path and its block numbers already in
    // place.
    doc->UpdateAllViews(nullptr);
    return true;
}

// A reader that tells the person at the window.
CTRIFTFile Reader()
{
    // Static because the reader is returned by value and must not outlast the reporter it was
    // given.
    static qx::CDesktopReporter shown;
    return CTRIFTFile(shown);
}

}  // namespace

CTriftProfileReaders& CTriftProfileReaders::Instance()
{
    static CTriftProfileReaders readers;
    return readers;
}

int CTriftProfileReaders::ProfileFromFiles(std::string& path, const CVamasBlock* block, double threshold)
{
    return Reader().ProfileFromFiles(path, block, threshold);
}

int CTriftProfileReaders::ProfileFromXytFiles(std::string& path, const CVamasBlock* block, double threshold, int open)
{
    return Reader().ProfileFromXytFiles(path, block, threshold, open);
}

int CTriftProfileReaders::ProfileReportFromFiles(std::string& path, CVamasFile* file)
{
    return Reader().ProfileReportFromFiles(path, file);
}

int CTriftProfileReaders::ProfileReportFromTrfFiles(std::string& path, CVamasFile* file)
{
    return Reader().ProfileReportFromTrfFiles(path, file);
}

int CTriftProfileReaders::ProfileReportFromSums(std::string& path, CVamasFile* file)
{
    return Reader().ProfileReportFromRefittedFiles(path, file);
}

int CTriftProfileReaders::ProfileReportFromComponents(std::string& path)
{
    return Reader().ProfileReportFromComponents(path);
}

int CTriftProfileReaders::ConvertFolderToLutSpectra(std::string& path)
{
    return Reader().ConvertFolderToLutSpectra(path, OpenMergedDocument);
}

int CTriftProfileReaders::ConvertFolderToImage(std::string& path, const CVamasBlock* block)
{
    return Reader().ConvertFolderToImage(path, block, OpenMergedDocument);
}

int CTriftProfileReaders::ConvertMergeFolder(std::string& path)
{
    // The last dot decides the type, in any letter case: "run.XYT" gives "xyt". A path without a
    // dot matches no type and returns 0.
    const std::size_t dot = path.find_last_of('.');
    const std::string type = dot == std::string::npos ? std::string() : qx::ToLower(path.substr(dot + 1));
    if (type == "xyt")
        return Reader().ConvertMergeXytFolder(path, OpenMergedDocument);
    // Both types share one merge and differ only in the number passed, 0 for ion and 2 for amu.
    if (type == "ion" || type == "amu")
        return Reader().ConvertMergeIonFolder(path, type == "ion" ? 0 : 2, OpenMergedDocument);
    if (type == "trf")
        return Reader().ConvertMergeTrfFolder(path, 0, OpenMergedDocument);
    if (type != "sum")
        return 0;
    // The summed file is opened when one was written; after a failure, or
    // with nothing to sum, the path still names the chosen file, which is
    // no VAMAS file.
    const std::string chosen = path;
    // This merge takes no callback, so the opening is done here, and a changed `path` is the sign
    // that there is a new file to open.
    const int result = Reader().ConvertMergeFolderLogged(path);
    if (result != 0 && path != chosen)
        OpenAppVamasDocument(path);
    return result;
}

/*
 * Opens single files through the shell and merges several VAMAS files into one new document that
 * is not yet on disk. The merge runs first and a document is made only once there is a result, so
 * a failed merge leaves no empty window behind.
 */
#include "shell/ConversionLink.h"

#include "app/AppLibraries.h"
#include "app/ApplicationLinks.h"
#include "dataops/MergeVamasFiles.h"
#include "platform/DesktopReporter.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "vamas/VamasFile.h"

void CConversionLink::OpenVamasDocument(const std::string& path)
{
    m_shell.OpenVamasDocument(path);
}

void CConversionLink::MergeIntoNewDocument(const std::vector<std::string>& paths, bool byExpVariable,
                                           bool transferRowLabels)
{
    CMergeVamasFiles merge(GetAppProgressOwner(), GetAppHelpPath(), GetAppElementLibraries());
    merge.SetReporter(qx::DesktopReporter(), GetAppAngleQuestion());
    std::unique_ptr<CVamasFile> merged = byExpVariable ? merge.MergeByExpVariable(paths, transferRowLabels)
                                                       : merge.MergeByOriginalIndex(paths, transferRowLabels);
    if (!merged)
        return;
    CQuorXPSDoc* doc = m_shell.NewVamasDocument();
    if (!doc)
        return;
    merged->BuildSpectralRegionList();
    merged->RenumberBlocks();
    doc->SetModifiedFlag(true);
    // The title serves as the path, as the result has no file yet. This has to come before
    // release(), which empties the pointer and hands the file to the document.
    merged->SetPath(doc->GetTitle());
    doc->SetMainVamasFile(merged.release());
    doc->UpdateAllViews(nullptr);
}

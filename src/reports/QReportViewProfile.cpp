// The custom report as a profile file: in a new experiment frame, or as the
// second file of the report's own document.
#include "reports/QReportView.h"

#include "platform/Document.h"
#include "quant_report/ReportProfile.h"
#include "reports/QuantReportHost.h"

// Returns null without a main file or when the report has no rows or no columns, so both callers
// must test the result before moving it on.
std::unique_ptr<CVamasFile> CQReportView::BuildProfileFile(std::time_t now) const
{
    const CVamasFile* file = MainFile();
    if (file == nullptr || m_row_count == 0 || m_column_count == 0)
        return nullptr;
    return CReportProfile::FromCustomReport(*file, m_names, m_mode, m_units_text, m_values, now);
}

// Asks the host for the new document first, then fills it with a profile built from this view's
// own report.
bool CQReportView::OnCreateProfile()
{
    if (s_host == nullptr)
        return false;
    qx::CDocument* document = s_host->NewVamasDocument();
    if (document == nullptr)
        return false;
    std::unique_ptr<CVamasFile> profile = BuildProfileFile(std::time(nullptr));
    if (!profile)
        return false;
    // The title is taken here because the profile is moved into the document further down.
    std::string title = profile->GetFileName();
    // Drops a lower-case ".vms" ending: "run1.vms" gives the title "run1".
    if (title.size() >= 4 && title.compare(title.size() - 4, 4, ".vms") == 0)
        title.resize(title.size() - 4);
    document->SetTitle(title);
    document->SetModifiedFlag(true);
    if (!s_host->SetDocumentFile(document, std::move(profile), false))
        return false;
    document->UpdateAllViews(nullptr);
    return true;
}

// Works on the view's own document; the final true below makes the profile its second file and
// leaves the main file in place.
bool CQReportView::OnAddProfile()
{
    qx::CDocument* document = GetDocument();
    if (s_host == nullptr || document == nullptr)
        return false;
    std::unique_ptr<CVamasFile> profile = BuildProfileFile(std::time(nullptr));
    if (!profile)
        return false;
    document->SetModifiedFlag(true);
    if (!s_host->SetDocumentFile(document, std::move(profile), true))
        return false;
    document->UpdateAllViews(nullptr);
    return true;
}

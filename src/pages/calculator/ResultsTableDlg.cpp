/*
 * Shows a numerical table in a virtual list and writes it out as a file or as clipboard text. The
 * list stores no cell text: it asks m_table for each cell, so Fill only sets up columns and a row
 * count and must run again after the table's shape changes. Saving runs from the path question
 * through WriteReportFile, which turns exceptions into messages, to WriteReportText, which does
 * the writing.
 */
#include "pages/calculator/ResultsTableDlg.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DesktopServices.h"
#include "reports/ReportClipBoardSelection.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

CResultsTableDlg::CResultsTableDlg() : CDialog(kIdd, "Principal Component Analysis Results", {319, 221})
{
    AddList(kList, {7, 7, 312, 194}, qx::kStyleOwnerData | qx::kStyleShowSelAlways);
    AddButton(kSaveReportFile, "Save Report File ...", 0, {27, 200, 119, 214});
    AddButton(kSaveToClipboard, "Save to Clipboard ...", 0, {187, 200, 292, 214});
    SetMinimizeBox(false);
    qx::CListCtrl& list = List(kList);
    list.virtual_rows = true;
    list.on_get_text = [this](int row, int column) { return m_table.CellText(row, column); };
    OnClicked(kSaveReportFile, [this] { OnSaveReportFile(); });
    OnClicked(kSaveToClipboard, [this] { OnSaveToClipboard(); });
}

void CResultsTableDlg::Fill()
{
    qx::CListCtrl& list = List(kList);
    // The rows go first, so no cell is requested while its column is being removed.
    list.SetItemCount(0);
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(list.GetColumnCount() - 1);
    // Five columns fill the visible width: 500 pixels give 100 each. Below 200 pixels the floor of
    // 40 applies and the list scrolls.
    const int width = std::max(list.GetClientSize().cx / 5, 40);
    for (std::size_t c = 0; c < m_table.m_titles.size(); ++c)
        list.InsertColumn(static_cast<int>(c), m_table.m_titles[c], qx::ListAlign::Centre, width);
    list.SetItemCount(m_table.GetRowCount());
}

void CResultsTableDlg::OnSaveReportFile()
{
    // Without a callback or a current path the command ends silently, before any dialog opens.
    const std::optional<std::string> source = current_file_path ? current_file_path() : std::nullopt;
    if (!source)
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save Report";
    spec.filter = "Text (*.TXT)|*.TXT|All Files (*.*)|*.*||";
    spec.default_name = CResultsTable::DefaultReportName(*source);
    spec.default_ext = "TXT";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (path && !path->empty())
        WriteReportFile(*path);
}

bool CResultsTableDlg::WriteReportFile(const std::string& path)
{
    // Building the text can run out of memory on a huge table; whatever goes
    // wrong is told to the user and nothing is saved.
    try {
        return WriteReportText(path);
    } catch (const std::exception&) {
        qx::Desktop().MessageBox("System : Standard library error", "QuorXPS", qx::MsgButtons::Ok,
                                 qx::MsgIcon::Warning);
    } catch (...) {
        qx::Desktop().MessageBox("System : Unknown error", "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    }
    return false;
}

bool CResultsTableDlg::WriteReportText(const std::string& path)
{
    std::string text;
    m_table.WriteTable(text);
    // An inconsistent table returns false without a message from this function.
    if (!m_table.IsConsistent()) {
        // Nothing to write: a new file is created empty, an existing one is
        // left as it was.
        std::error_code error;
        // A failed existence test also sets error, and then no file is created.
        if (!std::filesystem::exists(path, error) && !error) {
            qx::CAtomicFileWriter empty(path);
            if (empty.Open())
                empty.Commit();
        }
        return false;
    }
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open()) {
        qx::Desktop().MessageBox("Failed to Open File. Data Not Saved.", "QuorXPS", qx::MsgButtons::Ok,
                                 qx::MsgIcon::Warning);
        return false;
    }
    writer.Write(text);
    // Success is decided here: until Commit returns true the report does not count as saved.
    if (!writer.Commit()) {
        qx::Desktop().MessageBox("File : Input format error", "QuorXPS", qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return false;
    }
    return true;
}

void CResultsTableDlg::OnSaveToClipboard()
{
    std::string text;
    m_table.BuildClipboardText(text);
    CReportClipBoardSelection::Show(text);
}

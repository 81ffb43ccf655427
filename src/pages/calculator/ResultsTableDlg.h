// The results table window: a table of numerical results in a report list,
// saved as a tab-separated text file and copied as text. The kinds of
// results fill `m_table` and call Fill; the owner tells it the current
// VAMAS file's path for the report's default name.
#pragma once

#include "calculator/ResultsTable.h"
#include "platform/Dialog.h"

#include <functional>
#include <optional>
#include <string>

class CResultsTableDlg : public qx::CDialog {
public:
    enum : int { kIdd = 176, kList = 1299, kSaveReportFile = 1354, kSaveToClipboard = 1419 };

    CResultsTableDlg();

    // Rebuilds the list's columns from the titles and its rows; the cells
    // are read from `m_table` when the list paints.
    void Fill();
    // Asks for a path and writes the report there.
    void OnSaveReportFile();
    // Writes the report to `path` atomically; false after a message. An
    // inconsistent table leaves an existing file untouched. An exception
    // while writing is told as "System : Standard library error" (or
    // "System : Unknown error") and nothing is saved.
    bool WriteReportFile(const std::string& path);
    // Shows the table text (numbers as "%lg", CRLF lines) in the clipboard
    // selection dialog, to copy all of it or a part, or to save it.
    void OnSaveToClipboard();

    CResultsTable m_table;
    // The current VAMAS file's path; unset or none: nothing is saved.
    std::function<std::optional<std::string>()> current_file_path;

private:
    bool WriteReportText(const std::string& path);
};

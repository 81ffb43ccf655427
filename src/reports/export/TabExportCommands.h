// The TAB/CSV export commands and the clipboard copies of spectra: the
// browser's "Save Tab Spaced ASCII File" (32811), "Copy Spectra to Clipboard
// TAB ASCII" (32868) and "Copy Peak Model to Clipboard TAB ASCII" (32963),
// and the spectrum view's "Save TAB ASCII Data from Display Tiles" (32998).
// The separator is a comma when the path holds ".csv" or ".CSV", else TAB;
// the output is written atomically, so a failed or cancelled export leaves
// any earlier file of that name as it was; without one, a cancelled export
// leaves the header text alone in a new file.
#pragma once

#include <string>
#include <vector>

class IExportHost;

class CTabExportCommands {
public:
    // Each command remembers the layout last confirmed in the options dialog
    // for the program run.
    static int s_selection_layout;
    static int s_tiles_layout;

    // The blocks shown in the display tiles, in tile order, each once.
    // Each tells what failed itself; 1 when the file was written.
    [[nodiscard]] static int ExportDisplayedTilesTab(IExportHost& host, const std::string& path, int sixteen_bit,
                                       const std::string& header, const std::vector<int>& blocks);
    // The browser's selected blocks.
    [[nodiscard]] static int ExportSelectionTab(IExportHost& host, const std::string& path, int sixteen_bit,
                                  const std::string& header);
    // Asks for the 16-bit option (images only) and the path, then exports
    // the selection below `header`.
    static void SaveTabSpacedAsciiFile(IExportHost& host, const std::string& header);

    static void CopySpectraToClipboard(IExportHost& host);
    static void CopyPeakModelToClipboard(IExportHost& host);
    // Places `text` on the clipboard as plain text; an empty text does nothing.
    static void PlaceTextOnClipboard(const std::string& text);

    static constexpr const char* kOpenFailed = "Failed to Open File. Data Not Saved.";
    static constexpr const char* kWriteFailed = "Error : Failed to write file.";
    static constexpr const char* kStreamFailed = "File : Input format error";
    static constexpr const char* kStdFailed = "System : Standard library error";
    static constexpr const char* kUnknownFailed = "System : Unknown error";
    static constexpr double kPeakModelStep = 0.05;

private:
    [[nodiscard]] static int ExportTab(IExportHost& host, const std::string& path, int sixteen_bit, const std::string& header,
                         const std::vector<int>& blocks, bool selection, int& remembered_layout);
};

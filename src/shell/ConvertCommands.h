// The convert and merge commands of the File menu: choose files, convert
// each through the dispatcher, then open the results or merge them into one
// document. Opening and merging belong to the application shell, which the
// commands reach through IConversionHost.
#pragma once

#include <string>
#include <vector>

class CConvertDispatcher;

// What the commands need of the application shell.
class IConversionHost {
public:
    virtual ~IConversionHost() = default;
    // Opens a path as a VAMAS document (a file that does not read shows the
    // reader's error in its window).
    virtual void OpenVamasDocument(const std::string& path) = 0;
    // Merges the files into one new document, by original block index or by
    // experimental variable, with or without their row labels.
    virtual void MergeIntoNewDocument(const std::vector<std::string>& paths, bool byExpVariable,
                                      bool transferRowLabels) = 0;
};

class CConvertCommands {
public:
    static const char* const kConvertTitle;
    static const char* const kConvertFilter;          // "Convert..."
    static const char* const kConvertAndMergeFilter;  // "Convert and Merge ..."
    static const char* const kMergeTitle;
    static const char* const kMergeFilter;            // "Open and Merge ..."

    CConvertCommands(CConvertDispatcher& dispatcher, IConversionHost& host);

    // "Convert..." (listFileOnly 0) and "Convert List File to Total Ion
    // Spectrum" (1): one document per chosen file.
    void ConvertFiles(int listFileOnly);
    // "Convert and Merge ...": converts every chosen file; when all convert,
    // opens the one or merges the several.
    void OnConvertAndMerge();
    // "Open and Merge ...": opens the one chosen file or merges the several.
    void OnOpenAndMerge();

    // Sorts paths ascending, byte-wise, keeping the order of equal ones;
    // with `ignoreCase` the comparison uses lower-cased copies (the paths
    // themselves keep their case).
    static void SortPaths(std::vector<std::string>& paths, bool ignoreCase);

    // Converts one path for opening: false when the conversion failed, and
    // there is nothing to open. The reason of a failure and what else the
    // conversion has to tell are added to `report`.
    [[nodiscard]] bool ConvertForOpening(std::string& path, int listFileOnly, std::vector<std::string>& report, int filterOption = 0);
    // Shows the lines of a report in one message box; nothing when empty.
    static void ShowReport(const std::vector<std::string>& report);

private:
    // The chosen paths (empty names skipped), or false when cancelled.
    bool ChooseFiles(const char* title, const char* filter, std::vector<std::string>& paths) const;
    // One file opened, several merged after the row-label question.
    void OpenOrMerge(const std::vector<std::string>& paths);

    CConvertDispatcher& m_dispatcher;
    IConversionHost& m_host;
};

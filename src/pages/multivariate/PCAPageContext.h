// What the PCA page needs of the program around it: the current file, the
// blocks of the active tile and of the browser selection, the processing
// sheet's multi-block apply, the reset of the tile's processing, a redraw,
// and the results tables (another part's dialogs; a context without them
// returns false and the page shows the results as text).
#pragma once

#include <string>
#include <vector>

class CVamasFile;

enum class EPCAResultsTable { PCAResults, PCALoadings, TFAResults };

class IPCAPageContext {
public:
    virtual ~IPCAPageContext() = default;

    virtual CVamasFile* GetCurrentFile() = 0;
    virtual bool GetActiveTileBlocks(std::vector<int>& blocks) = 0;
    virtual bool GetBrowserSelection(std::vector<int>& blocks) = 0;
    // Runs the multi-block text on the tile blocks and records it in their
    // histories; the text may come back as the dispatcher's report.
    virtual bool ApplyToActiveTile(std::string& text) = 0;
    virtual bool ResetProcessing() = 0;
    // The blocks changed: history page, tiles and views.
    virtual void DataChanged() = 0;
    // Opens (or replaces) the named results table; false when none is
    // available.
    virtual bool OpenResultsTable(EPCAResultsTable table, int factors, int predict) = 0;
};

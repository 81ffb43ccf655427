// What the PCA page needs of the program around it: the current file, the
// blocks of the active tile and of the browser selection, the processing
// sheet's multi-block apply, the reset of the tile's processing, a redraw,
// and the results tables (another part's dialogs; a context without them
// returns false and the page shows the results as text).
#pragma once

#include "images/ImageFrame.h"

#include <memory>
#include <string>
#include <vector>

class CVamasFile;

enum class EPCAResultsTable { PCAResults, PCALoadings, TFAResults };

// New documents (Micro FA of spectra) open through the image documents
// interface; a context without documents refuses them.
class IPCAPageContext : public images::IImageDocuments {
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

    bool OpenNewDocument(std::unique_ptr<CVamasFile>, const std::string&) override { return false; }
    // The current document's title (names new documents).
    virtual std::string GetDocumentTitle() { return {}; }
    // The linear regression results table of the tile (basis) and the
    // browser selection (targets); false when none is available.
    virtual bool OpenRegressionTable(int /*normalisation*/, int /*subtract_background*/, int /*predict*/,
                                     int /*positive*/)
    {
        return false;
    }
    // Linear least squares of the targets on the basis spectra into a new
    // document.
    virtual bool GenerateSpectra(const std::vector<int>& /*basis*/, const std::vector<int>& /*targets*/)
    {
        return false;
    }
    // The tile's spectra split into even and odd points (by ordinate or by
    // abscissa) in a new document.
    virtual bool SplitActiveTile(bool /*by_abscissa*/) { return false; }
    // The browser selection's processed data copied into new blocks.
    virtual bool SaveProcessedCopy() { return false; }
};

// The main frame's factor-analysis operations on the active spectrum view:
// a multi-block command text applied to the blocks of the active tile, the
// tile's spectra reset and rebuilt from n abstract factors ("Reconstruct
// Spectra using n AFs"), "Do PCA" on the tile, and the ordering process that
// "Do PCA" runs on image files. The windows are reached through IWindow, so
// that every call looks them up again.
#pragma once

#include <string>
#include <vector>

class CVamasFile;
namespace images {
class IImageDocuments;
}

class CFactorWindowOperations {
public:
    class IWindow {
    public:
        virtual ~IWindow() = default;
        virtual bool HasActiveView() = 0;
        // The active view shows a document.
        virtual bool HasDocument() = 0;
        // The document's current file, or null.
        virtual CVamasFile* GetCurrentFile() = 0;
        // The file indices of the active tile's blocks; false when there is
        // no tile to ask.
        virtual bool GetActiveTileBlocks(std::vector<int>& blocks) = 0;
        virtual bool IsWorkerRunning() = 0;
        virtual void UpdateProcessingSheet() = 0;
        // Rebuilds every tile's block list and ranges without re-layout.
        virtual void RescaleAllTiles() = 0;
        virtual void InvalidateView() = 0;
        // Where abstract-factor images open; null: nowhere.
        virtual images::IImageDocuments* GetImageDocuments() = 0;
    };

    explicit CFactorWindowOperations(IWindow& window) : m_window(window) {}

    // Runs the text on the tile blocks and records it, as the dispatcher
    // left it, in their histories; unless it names "PCA" their backgrounds
    // and areas are recomputed. TRUE also when the view has no document
    // (nothing is run, the views are refreshed); FALSE without a view, a
    // file or a tile, while a worker runs, or when the text fails.
    bool ApplyMultiBlockProcessing(std::string& text);
    // The tile blocks reset (unprocessed data, shift 0, empty history,
    // backgrounds and areas recomputed), then rebuilt from |n| abstract
    // factors by "PCA Eigenanalysis 2 -|n| 0 1"; n = 0 does nothing.
    void ReconstructSpectraWithFactors(int n);
    // "Do PCA": on an image file the ordering process of type 5 by NIPALS;
    // otherwise, with at least two tile blocks, those blocks reset and
    // "PCA Eigenanalysis 2 m 0 1" with m the block count capped at 50.
    void CalculateAbstractFactors();
    // "PCA data NIPALS" of ordering type -t - 1 (t below 0) or "PCA data
    // ORTHOSORT" of type t, with max(c, 30) factors and c kept, on the tile
    // blocks, recorded in their histories; nothing is recomputed.
    void RunOrderingProcess(int type, int kept);

    // Unprocessed data, calibration shift 0 (regions and components moved
    // along), an empty history, backgrounds and areas recomputed.
    static void ResetBlock(CVamasFile& file, int index);

private:
    IWindow& m_window;
};

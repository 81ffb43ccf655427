// What the quantification report views and the report page need of the
// application: the active browser view's selection, the active tile's
// transform, a document's current file and the report frames. The shell implements it (ReportLink).
#pragma once

#include "exports/SpectrumClipboardText.h"
#include "quant_report/QuantSelection.h"

#include <memory>
#include <vector>

class CBlockTransform;
class CVamasFile;
class IExportHost;

namespace qx {
class CDocument;
}

class IQuantReportHost {
public:
    virtual ~IQuantReportHost() = default;
    // The active browser view's selection; false without a main frame or
    // an active browser view.
    virtual bool GetActiveSelection(QuantSelection& selection) = 0;
    // The active spectrum view's active-tile transform; false without an
    // active spectrum view (the transform stays as it was without a tile).
    virtual bool GetActiveTransform(CBlockTransform& transform) = 0;
    // The document's current file; null without one.
    virtual CVamasFile* GetDocumentFile(qx::CDocument* document) = 0;
    // Opens a report frame of the view kind (CFullReportView::Kind) on the
    // active browser's document; false without one.
    virtual bool OpenQuantReport(int kind) = 0;
    // The active browser's document changed.
    virtual void SetActiveDocumentModified() = 0;

    // The active browser view's exports; null without one.
    virtual IExportHost* GetActiveExportHost() { return nullptr; }
    // The blocks of the active spectrum view's active tile, in tile order,
    // and its options; false without an active spectrum view. `has_browser`:
    // whether the spectrum view's frame has a browser view.
    virtual bool GetActiveTileBlocks(std::vector<int>&, CSpectrumClipboardText::TileOptions&, bool& has_browser)
    {
        has_browser = false;
        return false;
    }
    // The active browser's document's current and main files; null without.
    virtual CVamasFile* GetActiveFile() { return nullptr; }
    virtual CVamasFile* GetActiveMainFile() { return nullptr; }
    // Gives `file` to the active browser's document as its second file,
    // marks it modified and updates its views; false without a document.
    virtual bool SetActiveSecondFile(std::unique_ptr<CVamasFile>) { return false; }

    // ---- The custom report frames.
    // The document's main file; null without one.
    virtual CVamasFile* GetDocumentMainFile(qx::CDocument* document) { return GetDocumentFile(document); }
    // Opens a custom report frame on the active browser's document; false without one.
    virtual bool OpenCustomReport() { return false; }
    // A new, empty VAMAS document in a new experiment frame; null when none was made.
    virtual qx::CDocument* NewVamasDocument() { return nullptr; }
    // Gives `file` to `document` as its main (or second) file; false when
    // the document takes no file.
    virtual bool SetDocumentFile(qx::CDocument*, std::unique_ptr<CVamasFile>, bool /*second*/) { return false; }
    // Repaints the active browser's spectrum view.
    virtual void RepaintActiveSpectrumView() {}
};

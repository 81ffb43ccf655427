// What the quantification report views and the report page need of the
// application: the active browser view's selection, the active tile's
// transform, a document's current file and the report frames. The shell implements it (ReportLink).
#pragma once

#include "quant_report/QuantSelection.h"

class CBlockTransform;
class CVamasFile;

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
};

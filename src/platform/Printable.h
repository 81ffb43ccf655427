// What prints: the calls of a print job's page loop (prepare, begin, per
// page prepare-DC and print, end). Views are printable.
#pragma once

namespace qx {

class CDrawContext;
struct CPrintInfo;

class IPrintable {
public:
    virtual ~IPrintable() = default;
    // Sets max_page and direct; false cancels the job.
    virtual bool OnPreparePrinting(CPrintInfo& info) = 0;
    virtual void OnBeginPrinting(CDrawContext& dc, CPrintInfo& info) {}
    virtual void OnPrepareDC(CDrawContext& dc, CPrintInfo* info) {}
    virtual void OnPrint(CDrawContext& dc, CPrintInfo& info) = 0;
    virtual void OnEndPrinting(CDrawContext& dc, CPrintInfo& info) {}
};

}  // namespace qx

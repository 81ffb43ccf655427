// The surface a print job prints on, page by page: a printer, a preview
// page, a PDF file or, under the headless backend, recording contexts.
#pragma once

namespace qx {

class CDrawContext;

class IPrintTarget {
public:
    virtual ~IPrintTarget() = default;
    virtual CDrawContext& Context() = 0;
    virtual bool NewPage() = 0;      // before every page but the first
};

}  // namespace qx

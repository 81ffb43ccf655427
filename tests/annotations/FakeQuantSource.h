// A browser selection and active block standing in for the program's
// windows, for the quantification tables and formulas.
#pragma once

#include "annotations/AnnotationQuantSource.h"
#include "quant_report/QuantSelection.h"

namespace annotation_test {

class CFakeQuantSource : public IAnnotationQuantSource {
public:
    bool GetBrowserSelection(QuantSelection& out) override
    {
        out = selection;
        return browser;
    }
    bool GetBrowserActiveBlock(const CVamasBlock*& block) override
    {
        block = active;
        return spectrum_view;
    }
    QuantSelection selection;
    bool browser = true;
    bool spectrum_view = true;
    const CVamasBlock* active = nullptr;
};

}  // namespace annotation_test

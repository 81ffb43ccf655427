// Lets the data and image calculators name blocks of the active browser's
// current file. The frame that activates a browser sets it here; the
// browser clears itself when it goes away.
#pragma once

#include "calculator/ops/CalcActiveFile.h"

class CBrowserView;

class CBrowserCalcResolver : public ICalcActiveFile {
public:
    // The process's resolver, registered with the calculator on first use.
    static CBrowserCalcResolver& Instance();

    void SetActiveView(CBrowserView* view) { m_view = view; }
    CBrowserView* GetActiveView() const { return m_view; }
    // Forgets `view` when it is the active one.
    void ViewClosing(const CBrowserView* view);
    CVamasFile* GetActiveCalcFile() override;

private:
    CBrowserView* m_view = nullptr;
};

// The list of the "Exact Mass" page: drawn as the element list with a wide
// first column and only the marked line framed; a left click toggles the
// formula's marker on the active block and shows its mass range, a right
// click edits the line's misc text.
#pragma once

#include "pages/elements/ElListCtrl.h"

class CExactMassListCtrl : public CElListCtrl {
public:
    CExactMassListCtrl();
    void OnLButtonDown(int row) override;
    void OnRButtonDown(int row) override;
    // The application's exact-mass library; null without an application.
    static CElementLib* ExactMassLibrary();

    // The mass range of a clicked line (time bins on a ToF time-bin
    // spectrum) and its formula.
    std::function<void(double low, double high)> show_range;
    std::function<void(const std::string& formula)> show_formula;
};

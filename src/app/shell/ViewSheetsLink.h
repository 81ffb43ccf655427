// The main frame's option sheets as the spectrum view asks about them. No
// modeless sheet is part of the program yet, so no page is ever in front;
// the flag that a view of another document became active is the frame's.
#pragma once

#include "view/ViewSheets.h"

class CMainFrame;

class CViewSheetsLink : public IViewSheets {
public:
    explicit CViewSheetsLink(CMainFrame& frame) : m_frame(frame) {}

    bool IsRegionsPageActive() const override { return false; }
    bool IsComponentsPageActive() const override { return false; }
    bool IsAnnotationHistoryPageActive() const override { return false; }
    void SelectQuantificationRows(int, int, bool) override {}
    void UpdateSheets() override {}
    bool TakeDifferentDocumentActivated() override;

private:
    CMainFrame& m_frame;
};

// "Browser Operations": what a propagation from the source block carries to
// the selected blocks (the eight options), the quantification report, and
// the list of the selected blocks it goes to.
#pragma once

#include "platform/Dialog.h"
#include "view/QuorXPSView.h"

class CBrowserOperations : public qx::CDialog {
public:
    enum : int {
        kIdd = 152,
        kSourceId = 1201,
        kListId = 1202,
        kFirstOptionId = 1210,  // the eight options in their order
        kFirstReportId = 1220,  // "None", "Regions", "Comps", "Combined"
    };

    explicit CBrowserOperations(const CQuorXPSView::PropagationChoice& choice);
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    CQuorXPSView::PropagationChoice m_choice;
};

// "Regions": composes a regions table or a ratio table from its switches
// and adds it to the active block.
#pragma once

#include "pages/annotations/AnnotationPageStyle.h"
#include "platform/PropertyPage.h"

#include <string>

class CAnnotRegionsPage : public qx::CPropertyPage {
public:
    enum : int {
        kPreview = 1239, kApply = 1240, kDisplay = 1241, kData = 1242, kFont = 1250, kRatio = 1489,
    };
    static constexpr int kSwitches = 17;
    // Control, text and token of each switch, in command order.
    struct Switch {
        int id;
        const char* text;
        const char* token;
    };
    static const Switch kSwitchTable[kSwitches];

    CAnnotRegionsPage();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // Composes the command (also into the preview); false when the
    // position type is not 0 or 1.
    bool Compose(std::string& command) const;
    void Apply();

    std::string m_preview;
    int m_position_type = 0;
    // Kept for the run.
    static AnnotationPageStyle& Style();
    static int& Ratio();
    static int* Flags();
};

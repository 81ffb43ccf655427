// "Components": composes a components table, a table of the components with
// a sensitivity factor, or a component-index table, and adds it to the
// active block.
#pragma once

#include "pages/annotations/AnnotationPageStyle.h"
#include "platform/PropertyPage.h"

#include <string>

class CAnnotCompsPage : public qx::CPropertyPage {
public:
    enum : int {
        kDisplay = 1245, kData = 1246, kApply = 1247, kPreview = 1248, kFont = 1249, kIndexTable = 1250,
        kRsfTable = 1251,
    };
    static constexpr int kSwitches = 12;
    struct Switch {
        int id;
        const char* text;
        const char* token;
    };
    static const Switch kSwitchTable[kSwitches];

    CAnnotCompsPage();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // `kind` "annot comps", "annot rsfcomps" or "annot indexcomps"; false
    // when the position type is not 0 or 1.
    bool Compose(const char* kind, std::string& command) const;
    void Add(const char* kind);

    std::string m_preview;
    // Kept for the run.
    struct Settings {
        AnnotationPageStyle style = AnnotationPageStyle::Initial();
        int position_type = 0;
        int flags[kSwitches] = {};
    };
    static Settings& Kept();
};

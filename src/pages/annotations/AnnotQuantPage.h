// "Quantification": composes a quantification or profile table of the
// browser's results and adds it to the active block.
#pragma once

#include "pages/annotations/AnnotationPageStyle.h"
#include "platform/PropertyPage.h"

#include <string>

class CAnnotQuantPage : public qx::CPropertyPage {
public:
    enum : int {
        kPreview = 1363, kDisplay = 1364, kData = 1365, kFont = 1366, kApply = 1367,
        kRegions = 1388, kComps = 1389, kBoth = 1518, kBothActive = 1519, kRegionsProfile = 1391,
        kCompsProfile = 1392, kBothProfile = 1520, kBothProfileActive = 1521, kUseTagField = 1390,
    };
    static constexpr int kSwitches = 21;
    struct Switch {
        int id;
        const char* text;
        const char* token;
    };
    // In command order; the last, "Exclude Conc.", is left out of tagged component tables.
    static const Switch kSwitchTable[kSwitches];
    static constexpr const char* kTagsBoth = "Use of TAGs is not available for report type Both.";
    static constexpr const char* kTagsProfile = "Use of TAGs is not available for profile report.";

    CAnnotQuantPage();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The command of the table type; false when the position type is not 0
    // or 1. Tags asked for a table without them are dropped after a message.
    bool Compose(std::string& command);
    void Add();

    std::string m_preview;
    // "Include Pos. StDev" and "Include FWHM StDev": per page.
    int m_position_stdev = 0;
    int m_fwhm_stdev = 0;
    // Kept for the run.
    struct Settings {
        AnnotationPageStyle style = AnnotationPageStyle::Initial();
        int position_type = 0;
        int table_type = 0;
        int use_tags = 0;
        int flags[kSwitches] = {};
    };
    static Settings& Kept();

private:
    int& Flag(int index);
};

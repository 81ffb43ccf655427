// "Text": composes a text, wrapped text, centred (peak-style) text or
// chemical formula and adds it with its text to the active block.
#pragma once

#include "pages/annotations/AnnotationPageStyle.h"
#include "platform/PropertyPage.h"

#include <string>

class CAnnotTextPage : public qx::CPropertyPage {
public:
    enum : int {
        kDisplay = 1251, kData = 1252, kFont = 1253, kApply = 1254, kPreview = 1255, kText = 1256, kVertical = 1257,
        kFormula = 1515, kLiveFormula = 1516, kAngle = 1520, kDrawLine = 1523, kCentre = 1524, kWrap = 1525,
        kFormulaFromRegions = 1767, kUseRegions = 1796, kUseQuant = 1797, kUseActive = 1798,
    };

    CAnnotTextPage();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // Composes the command (also into the preview); false when the
    // position type is not 0 or 1.
    bool Compose(std::string& command) const;
    void Apply();
    void SetFormulaFromRegions();

    std::string m_preview;
    double m_angle = 0.0;

    // Kept for the run.
    struct Settings {
        AnnotationPageStyle style = AnnotationPageStyle::Initial();
        int vertical = 0;
        int position_type = 0;
        std::string text = "Your annotation line.";
        int formula = 0;
        int centre = 0;
        int draw_line = 0;
        int wrap = 0;
        int live_formula = 1;
        int formula_source = 0;
    };
    static Settings& Kept();
};

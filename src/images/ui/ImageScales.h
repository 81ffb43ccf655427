// The "Colour Scales" page of the image sheet: a copy of the active tile's
// image settings (colour scale, scale and overlay limits, line-scan and
// histogram switches), loaded by "Refresh" and by the main frame's
// read-outs, written back by "Apply".
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class CTileDisplay;
class IImageContext;

class CImageScales : public qx::CPropertyPage {
public:
    enum : int {
        kAutoscale = 1537,
        kScaleGrey = 1538,  // first of the 15 scale-type radio buttons
        kScaleMax = 1541,
        kScaleMin = 1542,
        kRedMax = 1543,
        kRedMin = 1544,
        kGreenMax = 1545,
        kGreenMin = 1546,
        kBlueMax = 1547,
        kBlueMin = 1548,
        kApply = 1549,
        kRefresh = 1550,
        kAddFalseColour = 1553,
        kDefineZone = 1554,
        kOrderFalseColours = 1555,
        kReadOut = 1595,
        kBelowBlue = 1614,
        kHistogram = 1725,
        kDisplayLinescan = 1726,
        kDisplayLine = 1727,
        kDisplaySpectrum = 1728,
        kFlipDirection = 1729,
        kFirst = 1730,
        kSecond = 1731,
        kThird = 1732,
        kSetPosition = 1733,
        kShiftPosition = 1734,
        kCalc = 1771,
    };
    static constexpr int kScaleTypes = 15;

    explicit CImageScales(IImageContext* context = nullptr);
    void SetContext(IImageContext* context) { m_context = context; }

    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;

    // Loads the page from the active tile; a non-empty text becomes the
    // read-out and, with the histogram or line scan on, x and y the scale
    // limits. Nothing is written to the tile.
    void UpdateFromActiveTile(const std::string& text, double x, double y);
    void ApplyToTile();
    // "1st", "2nd", "3rd": the scale limits become channel 0, 1 or 2's.
    void OnChannel(int channel);
    void OnOrderFalseColours();
    // "Add False Colour": look-up ranges from the page's limits, then the
    // tile's scale limits become its image's extremes.
    void OnAddFalseColour();
    // "Calc": a clip line of the active block between the page's limits in
    // front of the program's expression text, then the image calculator.
    void OnCalc();
    // The expression text of the "Calc" button, kept for the program's run.
    static std::string s_calc_expression;
    // "Set Position" and "Shift Position".
    void OnPlaceLine(bool shift);

    // The page values, in exchange order.
    int m_autoscale = 0;
    int m_scale_type = -1;
    double m_blue_max = 0.0, m_blue_min = 0.0;
    double m_green_max = 0.0, m_green_min = 0.0;
    double m_red_max = 0.0, m_red_min = 0.0;
    double m_scale_max = 0.0, m_scale_min = 0.0;
    std::string m_text;
    int m_below_blue = 0;
    int m_histogram = 0;
    int m_display_linescan = 0;
    int m_display_line = 0;
    int m_display_spectrum = 0;
    int m_flip_direction = 0;

private:
    void CopyFrom(const CTileDisplay& tile);
    void CopyTo(CTileDisplay& tile) const;

    IImageContext* m_context = nullptr;
};

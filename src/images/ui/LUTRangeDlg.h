// "Image Lookup Table Range": the colour, the two intensities, the number
// of steps (1 to 64), histogram equalisation and the colour scale of the
// look-up ranges added to an image.
#pragma once

#include "platform/Colour.h"
#include "platform/Dialog.h"

#include <string>

class CLUTRangeDlg : public qx::CDialog {
public:
    enum : int {
        kIntensity1 = 1603,
        kIntensity2 = 1604,
        kColour = 1605,
        kSteps = 1606,
        kEqualise = 1622,
        kBiColour = 1843,  // first of the three scale radios
    };
    enum : int { kScaleBiColour = 0, kScaleSpectrum = 1, kScaleSingle = 2 };

    CLUTRangeDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;
    // The colour chooser, started at m_colour; OK keeps its choice.
    void OnColour();

    qx::COLORREF m_colour = 0;
    double m_intensity1 = 0.0;
    double m_intensity2 = 0.0;
    std::string m_text;
    int m_steps = 0;
    bool m_equalise = false;
    int m_scale = kScaleBiColour;
};

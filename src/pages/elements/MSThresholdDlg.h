// "MS Peak Threshold": the threshold of the ToF peak searches and the
// peak-position background choice, both kept for the run of the program and
// shared by every use; the noise filter width and depth of "Create Peaks",
// shown only when the caller asks for them; a read-only line the caller fills.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CMSThresholdDlg : public qx::CDialog {
public:
    enum : int {
        kIdd = 230,
        kThreshold = 1636,
        kNoiseWidth = 1637,
        kNoiseDepth = 1638,
        kNoiseWidthLabel = 1639,
        kNoiseDepthLabel = 1640,
        kCaption = 1681,
        kLeftSide = 1748,
        kCentroid = 1749,
        kCentroidZero = 1750,
    };

    // Background type codes handed to the ToF peak search.
    static constexpr int kBackgroundZero = 21;
    static constexpr int kBackgroundFwhm = 66;
    static constexpr int kBackgroundFwhmZero = 67;

    CMSThresholdDlg();
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;
    // Keeps the threshold and the choice for the next use once they are valid.
    void OnOK() override;
    // Shows the noise filter controls; call before running the dialog.
    void ShowNoiseFilter() { m_show_noise_filter = true; }
    // The background type code of the peak-position choice: "Zero" (21),
    // "FWHM" (66) or "FWHM ZERO" (67); any other choice counts as the first.
    int PeakPositionBackgroundType() const;

    static int s_threshold;
    static int s_peak_position;
    std::string m_caption;
    int m_threshold = s_threshold;
    int m_peak_position = s_peak_position;
    int m_noise_width = 7;
    int m_noise_depth = 0;

private:
    bool m_show_noise_filter = false;
};

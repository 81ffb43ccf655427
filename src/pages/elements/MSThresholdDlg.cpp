/*
 * Asks for a peak threshold and a background choice, starting from static values that a valid OK
 * updates for the next dialog. The noise filter switch must be set before the dialog runs, because
 * it decides both which controls appear and which fields are exchanged and checked.
 */
#include "pages/elements/MSThresholdDlg.h"

#include "platform/DataExchange.h"

#include <limits>

int CMSThresholdDlg::s_threshold = 6;
int CMSThresholdDlg::s_peak_position = 0;

CMSThresholdDlg::CMSThresholdDlg() : CDialog(kIdd, "MS Peak Threshold", qx::CSize(210, 150))
{
    AddEdit(kCaption, qx::CRect(7, 7, 203, 21), qx::kStyleDisabled);
    AddStatic(-1, "Threshold", qx::CRect(7, 30, 100, 40));
    AddEdit(kThreshold, qx::CRect(105, 28, 203, 42));
    AddStatic(kNoiseWidthLabel, "Noise Filter Width", qx::CRect(7, 50, 100, 60));
    AddEdit(kNoiseWidth, qx::CRect(105, 48, 203, 62));
    AddStatic(kNoiseDepthLabel, "Noise Filter Depth", qx::CRect(7, 70, 100, 80));
    AddEdit(kNoiseDepth, qx::CRect(105, 68, 203, 82));
    AddGroupBox(-1, "Peak Position Backgound Type", qx::CRect(7, 88, 203, 124));
    AddRadioButton(kLeftSide, "Left-Side (Zero)", qx::CRect(13, 98, 103, 109), qx::kStyleGroup);
    AddRadioButton(kCentroid, "Centroid (FWHM)", qx::CRect(107, 98, 199, 109));
    AddRadioButton(kCentroidZero, "Centroid (FWHM Zero)", qx::CRect(13, 110, 199, 121));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(45, 130, 95, 144));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(115, 130, 165, 144));
}

bool CMSThresholdDlg::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    for (const int id : {kNoiseWidthLabel, kNoiseWidth, kNoiseDepthLabel, kNoiseDepth}) {
        ShowControl(id, m_show_noise_filter);
        EnableControl(id, m_show_noise_filter);
    }
    return focus;
}

void CMSThresholdDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kCaption, m_caption);
    qx::DDX_Text(dx, kThreshold, m_threshold);
    qx::DDV_MinMaxInt(dx, m_threshold, 0, std::numeric_limits<int>::max());
    // While the controls are hidden their fields are skipped, so width and depth keep their
    // values, 7 and 0 unless the caller set others, and their range checks cannot hold up OK.
    if (m_show_noise_filter) {
        qx::DDX_Text(dx, kNoiseWidth, m_noise_width);
        qx::DDV_MinMaxInt(dx, m_noise_width, 3, 21);
        qx::DDX_Text(dx, kNoiseDepth, m_noise_depth);
        qx::DDV_MinMaxInt(dx, m_noise_depth, 0, 20);
    }
    // Stores the zero-based place in the group, the number PeakPositionBackgroundType() switches
    // on.
    qx::DDX_Radio(dx, kLeftSide, m_peak_position);
}

void CMSThresholdDlg::OnOK()
{
    // The base class must run first: if validation fails the dialog has not ended, and the shared
    // values stay as they were.
    CDialog::OnOK();
    if (IsEnded() && GetResult() == qx::IDOK) {
        s_threshold = m_threshold;
        s_peak_position = m_peak_position;
    }
}

int CMSThresholdDlg::PeakPositionBackgroundType() const
{
    switch (m_peak_position) {
    case 1: return kBackgroundFwhm;
    case 2: return kBackgroundFwhmZero;
    default: return kBackgroundZero;
    }
}

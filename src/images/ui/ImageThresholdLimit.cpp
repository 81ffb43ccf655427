/*
 * Asks for one percentage in a small dialog; as the edit is bound to a static member, the last
 * value read shows again in the next dialog.
 */
#include "images/ui/ImageThresholdLimit.h"

#include "platform/DataExchange.h"

double CImageThresholdLimit::s_threshold_percent = 0.0;

CImageThresholdLimit::CImageThresholdLimit()
    : CDialog(222, "Define Threshold for Image Quantification")
{
    AddStatic(-1, "Enter percentage of the maximum intensity in each image,");
    AddStatic(-1, "below which pixels should be assign an intensity of minus one.");
    AddStatic(-1, "Threshold Limit %");
    AddEdit(kThreshold);
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CImageThresholdLimit::DoDataExchange(qx::CDataExchange& dx)
{
    // Transfer first, then the range test, so that the test sees the percentage just typed.
    qx::DDX_Text(dx, kThreshold, s_threshold_percent);
    qx::DDV_MinMaxDouble(dx, s_threshold_percent, 0.0, 100.0);
}

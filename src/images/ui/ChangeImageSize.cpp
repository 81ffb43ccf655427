/*
 * Builds a dialog of eight radio buttons and exchanges the chosen one as an index from 0.
 */
#include "images/ui/ChangeImageSize.h"

#include "platform/DataExchange.h"

const char* CChangeImageSize::ChoiceName(int index)
{
    // The order here fixes both the button ids and the meaning of m_size_choice: entry 3 is button
    // 1625. An index outside 0 to 7 gives an empty string.
    static const char* const names[kChoices] = {
        "Reduce Image",         "Increase Image",          "Scale Up Image (approx 256)", "Split into 4 Images",
        "Replicate Pixels Images", "Split into Chess Board", "MAF Shift x 1",               "MAF Shift x 2"};
    return index >= 0 && index < kChoices ? names[index] : "";
}

CChangeImageSize::CChangeImageSize() : CDialog(224, "Change Image Size")
{
    BeginGroup(-1, "Image Size");
    for (int i = 0; i < kChoices; ++i)
        AddRadioButton(kFirstChoice + i, ChoiceName(i), {}, i == 0 ? qx::kStyleGroup : 0u);
    EndGroup();
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CChangeImageSize::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, kFirstChoice, m_size_choice);
}

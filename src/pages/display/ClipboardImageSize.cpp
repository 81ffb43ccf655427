/*
 * Builds the dialog that offers the tile's display size or a typed size for a copied image. The
 * display-size button carries IDCANCEL, so that result is also a choice and not only a dismissal.
 */
#include "pages/display/ClipboardImageSize.h"

#include "platform/DataExchange.h"

// Static, so the last size entered is offered again next time.
int CClipboardImageSize::m_image_width = 576;
int CClipboardImageSize::m_image_height = 448;

CClipboardImageSize::CClipboardImageSize() : CDialog(209, "Copy Active Tile to Clipboard")
{
    BeginGroup(-1, "Create Image using Display Size");
    AddEdit(kDisplayText, {}, qx::kStyleMultiline | qx::kStyleReadOnly | qx::kStyleCentre);
    AddButton(qx::IDCANCEL, "Use Tile Display Size");
    EndGroup();
    BeginGroup(-1, "Create Image using Specified Size");
    AddEdit(kScaleText, {}, qx::kStyleReadOnly | qx::kStyleCentre);
    BeginRow();
    AddStatic(-1, "Image Size:");
    AddEdit(kImageWidth, {}, qx::kStyleNumber);
    AddStatic(-1, "by");
    AddEdit(kImageHeight, {}, qx::kStyleNumber);
    EndRow();
    AddButton(qx::IDOK, "Use Image Size", qx::kStyleDefault);
    EndGroup();
}

void CClipboardImageSize::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kDisplayText, m_display_text);
    qx::DDX_Text(dx, kScaleText, m_scale_text);
    qx::DDX_Text(dx, kImageWidth, m_image_width);
    // Both sides must lie in 32 to 5120: 32 is accepted, 31 is not.
    qx::DDV_MinMaxInt(dx, m_image_width, 32, 5120);
    qx::DDX_Text(dx, kImageHeight, m_image_height);
    qx::DDV_MinMaxInt(dx, m_image_height, 32, 5120);
}

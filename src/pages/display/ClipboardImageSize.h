// "Copy Active Tile to Clipboard": a bitmap of a tile at the tile's display
// size (Cancel, "Use Tile Display Size") or at the image size (OK, "Use
// Image Size"), which is kept for the whole program.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CClipboardImageSize : public qx::CDialog {
public:
    enum : int { kImageWidth = 1533, kImageHeight = 1534, kDisplayText = 1799, kScaleText = 1800 };

    CClipboardImageSize();
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_display_text;
    std::string m_scale_text;
    static int m_image_width;
    static int m_image_height;
};

// "Colour Index Selection": picks a component's Comp Index from the sixteen
// component colours of the active tile, one row per index.
#pragma once

#include "platform/Colour.h"
#include "platform/Dialog.h"

#include <array>
#include <functional>

class CCompIndexSelectionDlg : public qx::CDialog {
public:
    enum { IDC_COLOUR_LIST = 1841 };

    // `colours`: the tile's sixteen component colours (grey shades without a tile).
    explicit CCompIndexSelectionDlg(const qx::COLORREF* colours = nullptr);

    // 0..15 taken, -1 becomes 15, anything else keeps the selection.
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return m_selected; }
    // The colours after a right-click edit.
    const std::array<qx::COLORREF, 16>& GetColours() const { return m_colours; }
    // Where an edited colour goes at once (the active tile and the
    // application's defaults): the sixteen colours after the edit.
    std::function<void(const std::array<qx::COLORREF, 16>& colours)> on_colours_changed;

    bool OnInitDialog() override;

private:
    void OnListMouse(int row, bool right);

    std::array<qx::COLORREF, 16> m_colours{};
    // Only the tile's own colours can be edited.
    bool m_tile_colours = false;
    int m_selected = 0;
};

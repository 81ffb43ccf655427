// One cell of the block browser: the block it holds, its place in the grid
// and its selection and mark state.
#pragma once

#include "platform/Colour.h"

#include <string>

class CBrowserColumn {
public:
    CBrowserColumn() = default;
    CBrowserColumn(const CBrowserColumn&) = default;
    CBrowserColumn& operator=(const CBrowserColumn&) = default;
    virtual ~CBrowserColumn() = default;

    // Takes the next running selection number (shared by every browser);
    // the number wraps from 100,000,000 back to 1.
    void Select();
    bool HoldsBlock() const { return m_block >= 0; }
    bool IsSelected() const { return m_selection != 0; }

    int m_selection = 0;
    int m_block = -1;
    int m_row = -1;
    int m_column = -1;
    int m_mark = 0;
    qx::COLORREF m_mark_colour = 255;
    int m_row_highlight = 0;
    std::string m_text;
    std::string m_row_label;
};

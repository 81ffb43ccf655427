// Left-button mouse messages for a view under test: a press, moves and a
// release, with Shift and Ctrl as given.
#pragma once

#include "platform/View.h"

namespace qxtest {

inline void SendMouse(qx::CView& view, qx::MouseKind kind, qx::CPoint p, bool shift = false, bool ctrl = false)
{
    qx::MouseEvent e;
    e.kind = kind;
    e.point = p;
    e.modifiers.shift = shift;
    e.modifiers.ctrl = ctrl;
    e.left_down = kind != qx::MouseKind::LeftUp;
    view.OnMouse(e);
}

// Press at `from`, two moves, release at `to`.
inline void DragMouse(qx::CView& view, qx::CPoint from, qx::CPoint to, bool shift = false, bool ctrl = false)
{
    SendMouse(view, qx::MouseKind::LeftDown, from, shift, ctrl);
    SendMouse(view, qx::MouseKind::Move, qx::CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), shift, ctrl);
    SendMouse(view, qx::MouseKind::Move, to, shift, ctrl);
    SendMouse(view, qx::MouseKind::LeftUp, to, shift, ctrl);
}

}  // namespace qxtest

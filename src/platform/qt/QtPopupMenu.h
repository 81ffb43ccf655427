// Context menus from menu declarations: the items with their enable and
// check states, each action carrying its command number.
#pragma once

#include "platform/CmdUI.h"
#include "platform/CommandUI.h"

#include <functional>
#include <vector>

class QMenu;

namespace qx::qt {

void FillMenu(QMenu& menu, const std::vector<MenuItem>& items, const std::function<CCmdUI(int)>& state);

}  // namespace qx::qt

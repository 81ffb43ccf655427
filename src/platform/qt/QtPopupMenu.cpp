/*
 * Fills a QMenu from a list of menu items, calling itself for submenus and asking `state` once per
 * command, so the states shown are those at filling time.
 */
#include "platform/qt/QtPopupMenu.h"

#include "platform/qt/QtConvert.h"

#include <QAction>
#include <QMenu>

namespace qx::qt {

void FillMenu(QMenu& menu, const std::vector<MenuItem>& items, const std::function<CCmdUI(int)>& state)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
        } else if (!item.items.empty() || item.id == 0) {
            // An item with children becomes a submenu even if it has an id, which is then unused.
            QMenu* sub = menu.addMenu(ToQString(item.caption));
            FillMenu(*sub, item.items, state);
        } else {
            QAction* action = menu.addAction(ToQString(item.caption));
            action->setData(item.id);
            const CCmdUI ui = state(item.id);
            action->setEnabled(ui.IsEnabled());
            if (ui.GetCheck() != 0) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (ui.GetText())
                action->setText(ToQString(*ui.GetText()));
        }
    }
}

}  // namespace qx::qt

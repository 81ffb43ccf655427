#include "platform/qt/QtToolBarAction.h"

#include "platform/qt/QtLazyToolButton.h"

#include <QToolBar>

namespace qx::qt {

CQtToolBarAction::CQtToolBarAction(const QString& text, QObject* parent) : QWidgetAction(parent)
{
    setText(text);
}

QWidget* CQtToolBarAction::createWidget(QWidget* parent)
{
    if (auto* bar = qobject_cast<QToolBar*>(parent))
        return new CQtLazyToolButton(*this, *bar);
    return nullptr;  // a menu shows the action as an item
}

}  // namespace qx::qt

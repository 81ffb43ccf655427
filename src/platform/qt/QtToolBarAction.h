// A tool-bar action whose button is made when it first shows. The bar holds
// a light stand-in of the button's size for it, so the buttons that do not
// fit (those the bar's extension would show) cost next to nothing until then.
// Elsewhere (a menu, the extension's pop-up menu) it is a plain action.
#pragma once

#include <QWidgetAction>

namespace qx::qt {

class CQtToolBarAction final : public QWidgetAction {
public:
    CQtToolBarAction(const QString& text, QObject* parent);

protected:
    QWidget* createWidget(QWidget* parent) override;
};

}  // namespace qx::qt

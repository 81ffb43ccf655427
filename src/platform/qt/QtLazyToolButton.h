// Stands in a tool bar for an action's button: it has the button's size, and
// makes the button, filling it, when it first shows. The button is made as
// the bar makes its own (raised on hover, no focus, the bar's icon size and
// button style) and so looks and behaves as one.
#pragma once

#include <QWidget>

class QAction;
class QToolBar;
class QToolButton;

namespace qx::qt {

class CQtLazyToolButton final : public QWidget {
public:
    CQtLazyToolButton(QAction& action, QToolBar& bar);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The button, once made.
    QToolButton* Button() const { return m_button; }

protected:
    bool event(QEvent* event) override;

private:
    void MakeButton();
    // A bar's button without its action, as every button of the bar is made.
    static void SetUp(QToolButton& button, const QToolBar& bar);
    // The size of a button of `bar` made under `parent` (a stand-in), kept
    // while the style, font, icon size and button style stay.
    static QSize PlainButtonSize(CQtLazyToolButton& parent, const QToolBar& bar);

    QAction& m_action;
    QToolBar& m_bar;
    QToolButton* m_button = nullptr;
};

}  // namespace qx::qt

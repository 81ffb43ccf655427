/*
 * A placeholder widget sits in the tool bar and makes its real QToolButton only at the first show
 * event, or in the constructor when the action has a menu. Until then its size hint comes from a
 * measurement shared by all placeholders; afterwards the button answers. Once made, the button
 * fills the placeholder and follows the bar's icon size and style.
 */
#include "platform/qt/QtLazyToolButton.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace qx::qt {

CQtLazyToolButton::CQtLazyToolButton(QAction& action, QToolBar& bar) : QWidget(&bar), m_action(action), m_bar(bar)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed, QSizePolicy::ToolButton));
    // A menu changes the button's size: such a button is made at once.
    if (action.menu<QMenu*>() != nullptr)
        MakeButton();
}

void CQtLazyToolButton::SetUp(QToolButton& button, const QToolBar& bar)
{
    button.setAutoRaise(true);
    button.setFocusPolicy(Qt::NoFocus);
    button.setIconSize(bar.iconSize());
    button.setToolButtonStyle(bar.toolButtonStyle());
}

// Measures a button without an action, so one result serves every placeholder with the same style,
// font, icon size and button style. Only the latest combination is kept.
QSize CQtLazyToolButton::PlainButtonSize(CQtLazyToolButton& parent, const QToolBar& bar)
{
    struct SKept {
        QPointer<QStyle> style;
        QFont font;
        QSize icon;
        Qt::ToolButtonStyle look = Qt::ToolButtonIconOnly;
        QSize size;
    };
    // Never destroyed: a font must not be taken apart after the application.
    static SKept& kept = *new SKept;
    QStyle* style = parent.style();
    const QFont& font = parent.font();
    // The size starts invalid, which forces the first measurement. isCopyOf is a cheap test for
    // shared font data, tried before the full comparison.
    if (!kept.size.isValid() || kept.style != style || kept.icon != bar.iconSize() ||
        kept.look != bar.toolButtonStyle() || !(kept.font.isCopyOf(font) || kept.font == font)) {
        // As a child of the placeholder, the probe measures with its inherited font; it is
        // destroyed at the end of this block.
        QToolButton probe(&parent);
        SetUp(probe, bar);
        kept = {style, font, bar.iconSize(), bar.toolButtonStyle(), probe.sizeHint()};
    }
    return kept.size;
}

QSize CQtLazyToolButton::sizeHint() const
{
    if (m_button)
        return m_button->sizeHint();
    return PlainButtonSize(const_cast<CQtLazyToolButton&>(*this), m_bar);
}

QSize CQtLazyToolButton::minimumSizeHint() const
{
    return sizeHint();
}

void CQtLazyToolButton::MakeButton()
{
    m_button = new QToolButton(this);
    SetUp(*m_button, m_bar);
    connect(&m_bar, &QToolBar::iconSizeChanged, m_button, &QToolButton::setIconSize);
    connect(&m_bar, &QToolBar::toolButtonStyleChanged, m_button, &QToolButton::setToolButtonStyle);
    m_button->setDefaultAction(&m_action);
    connect(m_button, &QToolButton::triggered, &m_bar, &QToolBar::actionTriggered);
    // Resizes before this point had no button to reach, so it takes the current rectangle here.
    m_button->setGeometry(rect());
    // Qt does not show a child added to an already visible parent by itself. In the constructor
    // nothing is visible yet, and the button appears with its parent.
    if (isVisible())
        m_button->show();
}

bool CQtLazyToolButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Show events recur whenever the bar is hidden and shown again; the button is made once.
        if (!m_button)
            MakeButton();
        break;
    case QEvent::Resize:
        if (m_button)
            m_button->setGeometry(rect());
        break;
    case QEvent::LayoutRequest:
        updateGeometry();  // the button's size changed: the bar lays out again
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

}  // namespace qx::qt

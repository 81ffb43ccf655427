#include "platform/qt/QtLazyToolButton.h"
#include "platform/qt/QtToolBarAction.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using qx::qt::CQtLazyToolButton;
using qx::qt::CQtToolBarAction;

constexpr int kCommands = 40;

// A main window with two bars of icon buttons, from plain actions or from
// tool-bar actions.
struct SBarWindow {
    explicit SBarWindow(bool lazy, QSize size)
    {
        for (const char* title : {"Main", "Display"}) {
            QToolBar* bar = window.addToolBar(QString::fromLatin1(title));
            bar->setMovable(false);
            bar->setIconSize(QSize(24, 24));
            for (int i = 0; i < kCommands / 2; ++i) {
                const QString text = QStringLiteral("%1 %2").arg(QString::fromLatin1(title)).arg(i);
                QAction* action = lazy ? new CQtToolBarAction(text, bar) : new QAction(text, bar);
                QPixmap picture(24, 24);
                picture.fill(QColor::fromHsv(i * 17 % 360, 160, 200));
                action->setIcon(QIcon(picture));
                action->setToolTip(text + QStringLiteral(" tip"));
                if (i % 7 == 6)
                    bar->addSeparator();
                bar->addAction(action);
            }
            bars.push_back(bar);
        }
        window.setAnimated(false);
        window.setCentralWidget(new QWidget);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
    QToolButton* Extension(int bar) const
    {
        return bars[bar]->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    }
    // The buttons made for the bar's actions (the extension button aside).
    int Buttons(int bar) const
    {
        int count = 0;
        for (QToolButton* button : bars[bar]->findChildren<QToolButton*>())
            count += button->defaultAction() != nullptr ? 1 : 0;
        return count;
    }
    int ShownItems(int bar) const
    {
        int count = 0;
        for (QAction* action : bars[bar]->actions())
            if (!action->isSeparator() && bars[bar]->widgetForAction(action)->isVisible())
                ++count;
        return count;
    }
    QMainWindow window;
    std::vector<QToolBar*> bars;
};

// What a window of two bars shows, before and after its first bar's
// extension is opened.
struct SSeen {
    QImage shown;
    bool overflows[2] = {};
    int items[2] = {};    // actions shown
    int buttons[2] = {};  // buttons made
    bool popped_up = false;
    QImage opened;  // the pop-up menu, else the window with the bar widened
    int menu_items = 0;
    int buttons_opened = 0;
};

SSeen Look(bool lazy, QSize size)
{
    SSeen seen;
    SBarWindow bars(lazy, size);
    seen.shown = bars.window.grab().toImage();
    for (int bar = 0; bar < 2; ++bar) {
        seen.overflows[bar] = bars.Extension(bar)->isVisible();
        seen.items[bar] = bars.ShownItems(bar);
        seen.buttons[bar] = bars.Buttons(bar);
    }
    if (!seen.overflows[0])
        return seen;
    // A pop-up menu runs its own loop: look at it from there.
    QTimer::singleShot(0, [&seen] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen.popped_up = true;
            seen.opened = menu->grab().toImage();
            seen.menu_items = static_cast<int>(menu->actions().size());
            menu->close();
        }
    });
    QTest::mouseClick(bars.Extension(0), Qt::LeftButton);
    QApplication::processEvents();
    if (!seen.popped_up)
        seen.opened = bars.window.grab().toImage();
    seen.buttons_opened = bars.Buttons(0);
    return seen;
}

// Bars of tool-bar actions look and lay out as bars of plain actions: all
// fitting, some in the extension that widens the bar, and some in the
// extension's pop-up menu when the window is too short to widen it; only the
// buttons shown are made.
TEST(QtToolBarAction, BarsLookAndLayOutAsWithPlainActionsAndMakeOnlyTheButtonsShown)
{
    struct SCase {
        const char* name;
        QSize size;
        bool overflows;
        bool pop_up;
    };
    const SCase cases[] = {
        {"all fit", QSize(1500, 400), false, false},
        {"the extension widens the bar", QSize(420, 400), true, false},
        {"the extension pops up a menu", QSize(420, 60), true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SSeen plain = Look(false, c.size);
        const SSeen lazy = Look(true, c.size);
        EXPECT_EQ(plain.overflows[0], c.overflows);
        EXPECT_EQ(plain.popped_up, c.pop_up);
        EXPECT_EQ(lazy.shown, plain.shown);
        for (int bar = 0; bar < 2; ++bar) {
            EXPECT_EQ(lazy.overflows[bar], plain.overflows[bar]);
            EXPECT_EQ(lazy.items[bar], plain.items[bar]);
            EXPECT_EQ(plain.buttons[bar], kCommands / 2);
            EXPECT_EQ(lazy.buttons[bar], lazy.items[bar]) << "a button for each action shown, and no more";
        }
        EXPECT_EQ(lazy.popped_up, plain.popped_up);
        EXPECT_EQ(lazy.opened, plain.opened) << "the widened bar, or the menu's items, as with plain actions";
        EXPECT_EQ(lazy.menu_items, plain.menu_items);
        if (c.overflows && !c.pop_up) {
            EXPECT_EQ(lazy.buttons_opened, kCommands / 2) << "the widened bar shows every button";
        }
    }
}

// A made button is the bar's button for its action: it runs the action, the
// bar reports it, and it follows the action's state.
TEST(QtToolBarAction, AMadeButtonRunsAndFollowsItsAction)
{
    SBarWindow lazy(true, QSize(900, 300));
    QToolBar* bar = lazy.bars[0];
    QAction* action = bar->actions().at(0);
    auto* stand_in = dynamic_cast<CQtLazyToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(stand_in, nullptr);
    QToolButton* button = stand_in->Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), stand_in->rect());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Main 0 tip"));
    EXPECT_TRUE(button->autoRaise());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

    QSignalSpy triggered(action, &QAction::triggered);
    QSignalSpy reported(bar, &QToolBar::actionTriggered);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.size(), 1);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<QAction*>(), action);

    action->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.size(), 1);
    action->setEnabled(true);
    action->setCheckable(true);
    action->setChecked(true);
    EXPECT_TRUE(button->isChecked());

    // A larger icon size reaches the button and the stand-in's size.
    const QSize before = stand_in->size();
    bar->setIconSize(QSize(32, 32));
    QApplication::processEvents();
    EXPECT_EQ(button->iconSize(), QSize(32, 32));
    EXPECT_EQ(stand_in->size(), button->sizeHint());
    EXPECT_GT(stand_in->width(), before.width());
    EXPECT_EQ(button->geometry(), stand_in->rect());

    // Outside a tool bar the action is an item of a menu.
    QMenu menu;
    menu.addAction(action);
    EXPECT_EQ(menu.actions().size(), 1);
    EXPECT_TRUE(menu.findChildren<QWidget*>().isEmpty()) << "no widget stands in a menu";
}

}  // namespace

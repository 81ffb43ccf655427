#include "platform/qt/QtMainWindowHost.h"

#include "platform/CommandTarget.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "platform/WorkerThread.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtFrameHost.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtKeyLocks.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtToolBarAction.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace qx::qt {
namespace {

// Main windows closed while the program is to take them apart only at its end.
struct ClosedWindows {
    bool keep = false;
    std::vector<QPointer<QWidget>> windows;
};

ClosedWindows& KeptWindows()
{
    static ClosedWindows kept;
    return kept;
}

QPointer<QWidget>& CurrentMain()
{
    static QPointer<QWidget> main;
    return main;
}

// A tool-bar icon drawn from the initials of the command's tool tip.
QPixmap DrawLetterIcon(const QString& tip, int id)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = QColor::fromHsv((id * 37) % 360, 90, 200);
    p.setBrush(base);
    p.setPen(base.darker(140));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QString letters;
    for (const QString& word : tip.split(' ', Qt::SkipEmptyParts))
        if (letters.size() < 2 && word.at(0).isLetterOrNumber())
            letters += word.at(0).toUpper();
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, letters.isEmpty() ? QStringLiteral("?") : letters);
    return pixmap;
}

// The letter icon drawn when a button first shows it, not at start-up for
// every button of every bar.
class LetterIconEngine : public QIconEngine {
public:
    LetterIconEngine(QString tip, int id) : m_tip(std::move(tip)), m_id(id) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (m_icon.isNull())
            m_icon = QIcon(DrawLetterIcon(m_tip, m_id));
        return m_icon.pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size.boundedTo(QSize(24, 24)); }
    QIconEngine* clone() const override { return new LetterIconEngine(m_tip, m_id); }

private:
    QString m_tip;
    int m_id;
    QIcon m_icon;
};

QIcon MakeIcon(const std::string& tip, int id)
{
    return QIcon(new LetterIconEngine(ToQString(tip), id));
}

}  // namespace

class CQtMainWidget : public QMainWindow {
public:
    explicit CQtMainWidget(CQtMainWindowHost& host) : m_host(&host) { setAcceptDrops(true); }
    void Detach() { m_host = nullptr; }
    // The caption is the model's (CMainWindow::GetCaption), also while a document window is maximised.
    void SetTitle(const QString& title)
    {
        m_title = title;
        setWindowTitle(title);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QMainWindow::changeEvent(event);
        if (event->type() == QEvent::WindowTitleChange && windowTitle() != m_title && !m_title.isNull())
            setWindowTitle(m_title);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_host) {
            event->accept();  // the model is gone: the window really closes (and the event loop may end)
            return;
        }
        event->ignore();
        if (m_host->Model())
            m_host->Model()->OnClose();  // may let the window go
        if (!m_host)
            event->accept();  // it did: the window closes now (and the event loop may end)
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QMainWindow::resizeEvent(event);
        if (m_host)
            m_host->ArrangeToolBarRows();
    }
    QMenu* createPopupMenu() override
    {
        if (m_host)
            m_host->MakeToolBars();  // the menu lists every bar
        return QMainWindow::createPopupMenu();
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        std::vector<std::string> paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(FromQString(url.toLocalFile()));
        if (m_host && m_host->Model() && !paths.empty())
            m_host->Model()->OnDropFiles(paths);
    }

private:
    CQtMainWindowHost* m_host;
    QString m_title;
};

CQtMainWindowHost::CQtMainWindowHost(CMainWindow& window) : m_window(&window) {}

CQtMainWindowHost::~CQtMainWindowHost()
{
    if (m_main) {
        m_main->Detach();
        delete m_main.data();
    }
}

QWidget* CQtMainWindowHost::MainWidget()
{
    return CurrentMain().data();
}

std::size_t CQtMainWindowHost::BarIndex(int id) const
{
    if (m_window)
        for (std::size_t index = 0; index < m_window->GetToolBars().size() && index < m_bars.size(); ++index)
            if (m_window->GetToolBars()[index].id == id)
                return index;
    return m_bars.size();
}

QToolBar* CQtMainWindowHost::ToolBar(int id)
{
    return MakeToolBar(BarIndex(id));
}

void CQtMainWindowHost::MakeToolBars()
{
    for (std::size_t index = 0; index < m_bars.size(); ++index)
        MakeToolBar(index);
}

QToolBar* CQtMainWindowHost::MakeToolBar(std::size_t index)
{
    if (!m_main || !m_window || index >= m_bars.size() || index >= m_window->GetToolBars().size())
        return nullptr;
    if (m_bars[index].bar != nullptr)
        return m_bars[index].bar;
    const ToolBarSpec& spec = m_window->GetToolBars()[index];
    auto* bar = new QToolBar(ToQString(spec.title), m_main);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(spec.icon_size, spec.icon_size));
    // In the window's order of bars, whenever it is made.
    QToolBar* before = nullptr;
    for (std::size_t next = index + 1; next < m_bars.size() && before == nullptr; ++next)
        before = m_bars[next].bar;
    if (before != nullptr) {
        m_main->insertToolBar(before, bar);
        bar->stackUnder(before);  // and among the window's children, which its menu of bars lists
    } else
        m_main->addToolBar(Qt::TopToolBarArea, bar);
    m_bars[index].bar = bar;
    if (spec.visible)
        FillToolBar(index);
    // Shown from the program or from the tool-bar area's own menu.
    connect(bar, &QToolBar::visibilityChanged, this, [this, index](bool visible) {
        if (visible)
            FillToolBar(index);
        ArrangeToolBarRows();
    });
    bar->setVisible(spec.visible);
    ArrangeToolBarRows();
    return bar;
}

void CQtMainWindowHost::ArrangeToolBarRows()
{
    if (!m_main)
        return;
    const QMargins margins = m_main->contentsMargins();
    const int room = m_main->width() - margins.left() - margins.right();
    // Bars are set out in the window's order; a break goes before each that
    // starts a row (a hidden bar has none: the next one would start a row).
    int used = -1;
    for (const MadeBar& made : m_bars) {
        if (made.bar == nullptr)
            continue;
        bool wanted = false;
        if (!made.bar->isHidden()) {
            const int width = made.bar->sizeHint().width();
            wanted = used >= 0 && used + width > room;
            used = (wanted || used < 0 ? 0 : used) + width;
        }
        if (m_main->toolBarBreak(made.bar) == wanted)
            continue;
        if (wanted)
            m_main->insertToolBarBreak(made.bar);
        else
            m_main->removeToolBarBreak(made.bar);
    }
}

QLabel* CQtMainWindowHost::Pane(int id) const
{
    auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

QAction* CQtMainWindowHost::CommandAction(int id, const std::string& caption, QObject* parent, bool tool_bar)
{
    QAction* action = tool_bar ? new CQtToolBarAction(ToQString(caption), parent) : new QAction(ToQString(caption), parent);
    action->setStatusTip(ToQString(CommandPrompt(id)));
    const std::string tip = CommandTip(id);
    action->setToolTip(ToQString(tip.empty() ? caption : tip));
    action->setProperty("qx_command", id);
    connect(action, &QAction::triggered, this, [this, id] {
        if (m_window && m_window->UpdateCommand(id).IsEnabled())
            m_window->RouteCommand(id);
    });
    return action;
}

void CQtMainWindowHost::AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (!item.items.empty() || item.id == 0) {
            QMenu* sub = menu->addMenu(ToQString(item.caption));
            AddMenuItems(sub, item.items);
            connect(sub, &QMenu::aboutToShow, this, [this, sub] { UpdateMenu(sub); });
        } else {
            menu->addAction(CommandAction(item.id, item.caption, menu));
        }
    }
}

void CQtMainWindowHost::UpdateMenu(QMenu* menu)
{
    if (!m_window)
        return;
    // The Window menu ends with the list of document windows.
    QString title = menu->title();
    title.remove(QLatin1Char('&'));
    if (title == QStringLiteral("Window")) {
        QAction* separator = nullptr;
        std::vector<QAction*> entries;
        for (QAction* action : menu->actions())
            if (action->property("qx_window_list").toBool()) {
                if (action->isSeparator())
                    separator = action;
                else
                    entries.push_back(action);
            }
        const std::vector<MenuItem> list = m_window->WindowListItems();
        // An entry keeps its action while its command stays (a held entry stays valid).
        std::size_t kept = 0;
        while (kept < entries.size() && kept < list.size() &&
               entries[kept]->property("qx_command").toInt() == list[kept].id)
            ++kept;
        for (std::size_t i = kept; i < entries.size(); ++i)
            delete entries[i];
        if (list.empty()) {
            delete separator;
        } else if (!separator) {
            menu->addSeparator()->setProperty("qx_window_list", true);
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i < kept) {
                entries[i]->setText(ToQString(list[i].caption));
                if (CommandTip(list[i].id).empty())
                    entries[i]->setToolTip(ToQString(list[i].caption));
                continue;
            }
            QAction* action = CommandAction(list[i].id, list[i].caption, menu);
            action->setProperty("qx_window_list", true);
            menu->addAction(action);
        }
    }
    for (QAction* action : menu->actions()) {
        const QVariant id = action->property("qx_command");
        if (!id.isValid())
            continue;
        const CCmdUI ui = m_window->UpdateCommand(id.toInt());
        action->setEnabled(ui.IsEnabled());
        action->setCheckable(ui.GetCheck() != 0 || action->isChecked());
        action->setChecked(ui.GetCheck() != 0);
        if (ui.GetText())
            action->setText(ToQString(*ui.GetText()));
    }
}

void CQtMainWindowHost::BuildMenu()
{
    QMenuBar* bar = m_main->menuBar();
    // clear() only takes the actions off the bar: the menus and actions it
    // made go too, or every new menu bar would keep the old ones alive.
    const QList<QAction*> old = bar->actions();
    bar->clear();
    for (QAction* action : old) {
        if (QMenu* menu = action->menu(); menu && menu->parent() == bar)
            menu->deleteLater();
        else if (action->parent() == bar)
            action->deleteLater();
    }
    m_unfilled_menus.clear();
    for (const MenuItem& top : m_window->GetMenu()) {
        if (top.separator)
            continue;
        if (top.items.empty() && top.id != 0) {
            bar->addAction(CommandAction(top.id, top.caption, bar));
            continue;
        }
        QMenu* menu = bar->addMenu(ToQString(top.caption));
        m_unfilled_menus.emplace_back(menu, top.items);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            FillMenu(menu);
            UpdateMenu(menu);
        });
    }
    if (m_painted)
        FillMenus();
}

void CQtMainWindowHost::FillMenu(QMenu* menu)
{
    for (auto it = m_unfilled_menus.begin(); it != m_unfilled_menus.end(); ++it)
        if (it->first == menu) {
            const std::vector<MenuItem> items = std::move(it->second);
            m_unfilled_menus.erase(it);
            AddMenuItems(menu, items);
            return;
        }
}

void CQtMainWindowHost::FillMenus()
{
    if (!m_window)
        return;  // the window is gone (the program closed at once): its menus never show
    while (!m_unfilled_menus.empty()) {
        const QPointer<QMenu> menu = m_unfilled_menus.front().first;
        if (menu)
            FillMenu(menu);
        else
            m_unfilled_menus.erase(m_unfilled_menus.begin());
    }
}

bool CQtMainWindowHost::Create()
{
    m_main = new CQtMainWidget(*this);
    CurrentMain() = m_main.data();
    m_main->SetTitle(ToQString(m_window->GetCaption()));
    const QIcon program = LoadProgramIcon(m_window->GetIcon());
    if (!program.isNull()) {
        m_main->setWindowIcon(program);
        QApplication::setWindowIcon(program);  // dialogs and sheets too
    }
    m_area = new QMdiArea(m_main);
    m_area->setViewMode(QMdiArea::SubWindowView);
    m_main->setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (!m_window || !sub)
            return;
        for (CQtFrameHost* f : m_frames)
            if (f->SubWindow() == sub && f->Frame()) {
                m_window->FrameActivated(f->Frame());
                return;
            }
    });
    BuildMenu();
    // Bars that start hidden are made when first asked for (shown, or listed
    // in the tool-bar area's menu); their buttons when they first show.
    m_bars.assign(m_window->GetToolBars().size(), {});
    for (std::size_t index = 0; index < m_bars.size(); ++index)
        if (m_window->GetToolBars()[index].visible)
            MakeToolBar(index);
    QStatusBar* status = m_main->statusBar();
    for (const StatusPaneSpec& pane : m_window->GetStatusPanes()) {
        auto* label = new QLabel(ToQString(pane.text), status);
        if (pane.kind == PaneKind::Message) {
            m_message = label;
            status->addWidget(label, 1);
        } else {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumWidth(MeasurePaneText(pane.text));
            if (pane.kind != PaneKind::Text)
                label->setEnabled(m_window->GetKeyLockState(pane.kind).value_or(false));
            status->addPermanentWidget(label);
        }
        m_panes[pane.id] = label;
    }
    qApp->installEventFilter(this);
    m_idle = new QTimer(this);
    m_idle->setInterval(250);
    connect(m_idle, &QTimer::timeout, this, [this] {
        // No update handlers while a modal window (a worker's stop dialog) is up.
        if (!QApplication::activeModalWidget() && !IsWorkerBusy())
            Idle();
    });
    m_idle->start();
    return true;
}

void CQtMainWindowHost::Idle()
{
    if (!m_window)
        return;
    for (QAction* action : m_tool_actions) {
        if (auto* bar = qobject_cast<QToolBar*>(action->parent()); bar && !bar->isVisible())
            continue;
        const CCmdUI ui = m_window->UpdateCommand(action->property("qx_command").toInt());
        action->setEnabled(ui.IsEnabled());
        action->setCheckable(ui.GetCheck() != 0 || action->isChecked());
        action->setChecked(ui.GetCheck() != 0);
    }
    m_window->OnIdle();
}

void CQtMainWindowHost::Show(bool maximized)
{
    if (!m_main)
        return;
    // The window's least size from its layout, set while it has no platform
    // window yet: showing finds it set, and does not ask a platform that takes
    // no size hints (offscreen, minimal) for them, which it reports.
    if (QLayout* layout = m_main->layout(); layout != nullptr && !m_main->testAttribute(Qt::WA_WState_Created))
        layout->activate();
    if (maximized) {
        // Without a window manager a maximise request is ignored: fill the screen ourselves.
        if (const QScreen* screen = m_main->screen())
            m_main->setGeometry(screen->availableGeometry());
        m_main->showMaximized();
    }
    else
        m_main->show();
}

void CQtMainWindowHost::AfterFirstPaint(std::function<void()> task)
{
    if (m_painted) {
        QTimer::singleShot(0, this, std::move(task));
        return;
    }
    m_after_paint.push_back(std::move(task));
    // A window that is not exposed (on another workspace...) is not painted:
    // what waits for its paint runs before long all the same.
    if (m_after_paint.size() == 1)
        QTimer::singleShot(1000, this, [this] { RunAfterPaint(); });
}

void CQtMainWindowHost::RunAfterPaint()
{
    std::vector<std::function<void()>> tasks;
    tasks.swap(m_after_paint);
    for (std::function<void()>& task : tasks)
        task();
}

IFrameHost* CQtMainWindowHost::CreateFrameHost(CFrameWnd& frame)
{
    if (!m_area)
        return nullptr;
    auto* host = new CQtFrameHost(frame, *this, *m_area);
    m_frames.push_back(host);
    return host;
}

void CQtMainWindowHost::FrameHostGone(CQtFrameHost* host)
{
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), host), m_frames.end());
}

void CQtMainWindowHost::MenuChanged()
{
    if (m_main && m_window)
        BuildMenu();
}

void CQtMainWindowHost::FillToolBar(std::size_t index)
{
    if (index >= m_bars.size() || m_bars[index].bar == nullptr || m_bars[index].filled)
        return;
    m_bars[index].filled = true;
    QToolBar* bar = m_bars[index].bar;
    if (!m_window || index >= m_window->GetToolBars().size())
        return;
    const ToolBarSpec& spec = m_window->GetToolBars()[index];
    for (int id : spec.buttons) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = CommandAction(id, CommandTip(id), bar, true);
        std::string icon_name = m_window->GetCommandIcon(id);
        if (icon_name.empty())
            icon_name = CommandIconName(id);
        const QIcon named = LoadProgramIcon(icon_name);
        action->setIcon(named.isNull() ? MakeIcon(CommandTip(id), id) : named);
        bar->addAction(action);
        m_tool_actions.push_back(action);
    }
}

void CQtMainWindowHost::ToolBarVisibilityChanged(int id)
{
    const std::size_t index = BarIndex(id);
    const bool visible = m_window != nullptr && m_window->IsToolBarVisible(id);
    if (!visible && index < m_bars.size() && m_bars[index].bar == nullptr)
        return;  // a bar never made stays so while hidden
    QToolBar* bar = ToolBar(id);
    if (!bar || !m_window)
        return;
    if (visible)
        FillToolBar(index);
    bar->setVisible(visible);
    ArrangeToolBarRows();
}

void CQtMainWindowHost::StatusBarVisibilityChanged()
{
    if (m_main && m_window)
        m_main->statusBar()->setVisible(m_window->IsStatusBarVisible());
}

void CQtMainWindowHost::PaneChanged(int id)
{
    QLabel* label = Pane(id);
    if (!label || !m_window)
        return;
    label->setText(ToQString(m_window->GetPaneText(id)));
    for (const StatusPaneSpec& pane : m_window->GetStatusPanes())
        if (pane.id == id && pane.kind != PaneKind::Text && pane.kind != PaneKind::Message)
            label->setEnabled(m_window->GetKeyLockState(pane.kind).value_or(false));
    if (label != m_message) {
        const int width = m_window->GetPaneWidth(id);
        if (width > 0)
            label->setMinimumWidth(width);
    }
}

int CQtMainWindowHost::MeasurePaneText(const std::string& text)
{
    const QFontMetrics fm(m_main ? m_main->statusBar()->font() : QApplication::font());
    return fm.horizontalAdvance(ToQString(text)) + 12;
}

void CQtMainWindowHost::TitleChanged()
{
    if (m_main && m_window)
        m_main->SetTitle(ToQString(m_window->GetCaption()));
    const QIcon program = LoadProgramIcon(m_window->GetIcon());
    if (!program.isNull()) {
        m_main->setWindowIcon(program);
        QApplication::setWindowIcon(program);  // dialogs and sheets too
    }
}

void CQtMainWindowHost::PostClose()
{
    if (m_main)
        QMetaObject::invokeMethod(m_main.data(), &QWidget::close, Qt::QueuedConnection);
}

void CQtMainWindowHost::Destroy()
{
    m_window = nullptr;
    qApp->removeEventFilter(this);
    if (m_idle)
        m_idle->stop();
    if (m_main) {
        m_main->Detach();
        m_main->close();  // the last window closed ends the program's event loop
        if (KeptWindows().keep)
            KeptWindows().windows.emplace_back(m_main.data());
        else
            m_main->deleteLater();
        m_main.clear();
    }
    deleteLater();
}

void CQtMainWindowHost::KeepClosedWindows(bool keep)
{
    KeptWindows().keep = keep;
}

void CQtMainWindowHost::DeleteClosedWindows()
{
    std::vector<QPointer<QWidget>> windows;
    windows.swap(KeptWindows().windows);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

namespace {

// Restores a maximised window before an arrangement sizes it: the checks its
// restore queues (CQtFrameHost's normal size) run now, not over the arrangement.
void RestoreForArrangement(QMdiSubWindow& sub)
{
    sub.showNormal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

}  // namespace

void CQtMainWindowHost::ArrangeFrames(FrameArrangement how)
{
    if (!m_area)
        return;
    switch (how) {
    case FrameArrangement::Cascade: {
        // Each window a title bar lower and to the right of the one before,
        // all as large as the area allows (Qt's own cascade sizes them to
        // their contents).
        std::vector<QMdiSubWindow*> shown;
        for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::StackingOrder))
            if (sub->isVisible() && !sub->isMinimized())
                shown.push_back(sub);
        if (shown.empty())
            return;
        const QSize space = m_area->viewport()->size();
        const int step =
            std::max(8, shown.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.front()));
        const int n = static_cast<int>(shown.size());
        const int places = std::max(1, std::min(n, std::min(space.width(), space.height()) / 2 / step + 1));
        const QSize size(std::max(space.width() / 2, space.width() - (places - 1) * step),
                         std::max(space.height() / 2, space.height() - (places - 1) * step));
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow* sub = shown[static_cast<std::size_t>(i)];
            if (sub->isMaximized())
                RestoreForArrangement(*sub);
            const int offset = (i % places) * step;
            sub->setGeometry(QRect(QPoint(offset, offset), size));
            sub->raise();
        }
        m_area->setActiveSubWindow(shown.back());
        return;
    }
    case FrameArrangement::TileHorizontal:
    case FrameArrangement::TileVertical: {
        std::vector<QMdiSubWindow*> shown;
        for (QMdiSubWindow* sub : m_area->subWindowList())
            if (sub->isVisible() && !sub->isMinimized())
                shown.push_back(sub);
        if (shown.empty())
            return;
        const QRect area = m_area->viewport()->rect();
        const int n = static_cast<int>(shown.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow* sub = shown[static_cast<std::size_t>(i)];
            if (sub->isMaximized())
                RestoreForArrangement(*sub);
            if (how == FrameArrangement::TileHorizontal) {
                const int top = area.height() * i / n;
                sub->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
            } else {
                const int left = area.width() * i / n;
                sub->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
            }
        }
        return;
    }
    case FrameArrangement::ArrangeIcons: {
        int x = 0;
        const int bottom = m_area->viewport()->height();
        for (QMdiSubWindow* sub : m_area->subWindowList())
            if (sub->isMinimized()) {
                sub->move(x, bottom - sub->height());
                x += sub->width();
            }
        return;
    }
    }
}

// The lock keys as the window system reports them with each key. X11: the
// keyboard indicators through XKB; without XKB, the Lock and Mod2 bits of the
// key's state (the state before the key: a lock key's own press toggles it)
// and Scroll Lock counted from its presses.
void CQtMainWindowHost::ReadKeyLocks(const QKeyEvent& key)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return;
    const bool press = key.type() == QEvent::KeyPress;
    _XDisplay* display = nullptr;
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        display = x11->display();
    if (const std::optional<KeyLocks> locks = QueryKeyLocks(display)) {
        m_window->SetKeyLockState(PaneKind::CapsLock, locks->caps);
        m_window->SetKeyLockState(PaneKind::NumLock, locks->num);
        if (locks->has_scroll) {
            m_window->SetKeyLockState(PaneKind::ScrollLock, locks->scroll);
            return;
        }
    } else {
        const quint32 state = key.nativeModifiers();
        bool caps = (state & 0x02u) != 0;
        bool num = (state & 0x10u) != 0;
        if (press && key.key() == Qt::Key_CapsLock)
            caps = !caps;
        if (press && key.key() == Qt::Key_NumLock)
            num = !num;
        m_window->SetKeyLockState(PaneKind::CapsLock, caps);
        m_window->SetKeyLockState(PaneKind::NumLock, num);
    }
    if (press && key.key() == Qt::Key_ScrollLock)
        m_window->SetKeyLockState(PaneKind::ScrollLock, !m_window->GetKeyLockState(PaneKind::ScrollLock).value_or(false));
}

bool CQtMainWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_painted && event->type() == QEvent::Paint && m_main && watched == m_main.data()) {
        // The menus fill once the first frame is out, before what waits for it.
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            FillMenus();
            RunAfterPaint();
        });
    }
    if (!m_window || !m_main || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
        ReadKeyLocks(*static_cast<QKeyEvent*>(event));
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_main.data() || QApplication::activeModalWidget())
        return false;
    // A menu, the menu bar or another popup that has the keyboard keeps its
    // keys: the arrows move through the menus, not the spectra behind them.
    if (QApplication::activePopupWidget() || QWidget::keyboardGrabber() || qobject_cast<QMenuBar*>(widget) ||
        qobject_cast<QMenu*>(widget))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A key event propagating to the parents is seen once.
    if (m_last_key_event == event && m_last_key_time == key->timestamp())
        return false;
    m_last_key_event = event;
    m_last_key_time = key->timestamp();
    const int vk = ToVirtualKey(key->key());
    if (vk == 0)
        return false;
    const Modifiers mods = ToModifiers(key->modifiers());
    const bool down = event->type() == QEvent::KeyPress;
    if (!key->isAutoRepeat() || down)
        if (m_window->PreTranslateKey(vk, mods, down))
            return true;
    if (down && m_window && m_window->FindAccelerator(vk, mods) != 0) {
        m_window->TranslateAccelerator(vk, mods);
        return true;
    }
    return false;
}

}  // namespace qx::qt

/*
 * Connects the program's window model to Qt: views and their hosts, document frames in an MDI
 * area, and the main window with its menus, tool bars and status panes. Events run from the
 * widgets and event filters through the hosts to the model, and the model calls the hosts back
 * when something shown has to change. The model can go before the widgets, so Detach and Destroy
 * cut the pointers to it first, and both Destroy methods queue the deletion of widgets and host,
 * since they may be called from inside an event. Command states are pulled, by a timer for the
 * tool bars and on opening for the menus.
 */
#include "platform/qt/QtWindowHost.h"

#include "platform/CommandTarget.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "platform/SysColours.h"
#include "platform/View.h"
#include "platform/qt/QtChildEdits.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtListWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::qt {
namespace {

QPointer<QWidget>& CurrentMain()
{
    // The pointer empties itself when the window is deleted, so MainWidget then returns null.
    static QPointer<QWidget> main;
    return main;
}

MouseEvent MakeMouse(MouseKind kind, const QPointF& pos, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    MouseEvent e;
    e.kind = kind;
    e.point = CPoint(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
    e.modifiers = ToModifiers(mods);
    e.left_down = buttons & Qt::LeftButton;
    e.right_down = buttons & Qt::RightButton;
    return e;
}

// A tool-bar icon drawn from the initials of the command's tool tip.
QIcon MakeIcon(const std::string& tip, int id)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The hue follows the id, so a command keeps its colour: id 10 gives 370 % 360 = 10. As 37 and
    // 360 share no factor, 360 consecutive ids give 360 different hues.
    const QColor base = QColor::fromHsv((id * 37) % 360, 90, 200);
    p.setBrush(base);
    p.setPen(base.darker(140));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QString letters;
    // Takes the first two words that begin with a letter or digit: "Save all files" gives "SA".
    // Skipping empty parts keeps at(0) valid when there are double spaces.
    for (const QString& word : ToQString(tip).split(' ', Qt::SkipEmptyParts))
        if (letters.size() < 2 && word.at(0).isLetterOrNumber())
            letters += word.at(0).toUpper();
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, letters.isEmpty() ? QStringLiteral("?") : letters);
    return QIcon(pixmap);
}

}  // namespace

// ---- Views --------------------------------------------------------------------

CQtViewWidget::CQtViewWidget(CQtViewHost& host, QWidget* parent) : QAbstractScrollArea(parent), m_host(&host)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // paintEvent covers the viewport with the buffer, so Qt needn't erase the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setMinimumWidth(0);
}

void CQtViewWidget::Render()
{
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (m_buffer.size() != size) {
        m_buffer = QImage(size, QImage::Format_RGB32);
        // A new QImage has undefined contents, so it must be drawn before it is shown.
        m_dirty = true;
    }
    if (!m_dirty)
        return;
    // Cleared before the view paints, so that a mark set during Paint isn't lost.
    m_dirty = false;
    m_buffer.fill(ToQColor(GetSysColour(SysColour::Window)));
    if (!m_host || !m_host->View())
        return;
    QPainter painter(&m_buffer);
    CQtDrawContext dc(painter, m_host->Caps());
    m_host->View()->Paint(dc);
}

void CQtViewWidget::paintEvent(QPaintEvent*)
{
    // Invalidation only sets the mark and asks for a paint. The drawing is done here, once for
    // however many marks came before.
    Render();
    QPainter painter(viewport());
    painter.drawImage(0, 0, m_buffer);
}

void CQtViewWidget::UpdateScrollBars()
{
    if (!m_host)
        return;
    const CSize total = m_host->ScrollTotal();
    const CSize line = m_host->ScrollLine();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Content 800 wide in a viewport of 500 scrolls from 0 to 300. If it fits, the range is 0 to 0
    // and Qt hides the bar under its default policy.
    h->setRange(0, std::max(0, total.cx - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, line.cx));
    v->setRange(0, std::max(0, total.cy - viewport()->height()));
    v->setPageStep(std::max(1, viewport()->height()));
    v->setSingleStep(std::max(1, line.cy));
}

void CQtViewWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_dirty = true;
    // The bars are fitted first. The view may then answer OnSize with a new scroll range, which
    // comes back here through SetScrollRange.
    UpdateScrollBars();
    if (m_host)
        m_host->Resized();
}

void CQtViewWidget::scrollContentsBy(int, int)
{
    m_dirty = true;
    viewport()->update();
}

void CQtViewWidget::mousePressEvent(QMouseEvent* e)
{
    if (!m_host || !m_host->View())
        return;
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        // Focus is asked for before the press is passed on, so that the view can become its
        // frame's active view first.
        setFocus(Qt::MouseFocusReason);
        m_host->View()->OnMouse(MakeMouse(e->button() == Qt::LeftButton ? MouseKind::LeftDown : MouseKind::RightDown,
                                          e->position(), e->modifiers(), e->buttons()));
    }
}

void CQtViewWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_host && m_host->View() && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
        m_host->View()->OnMouse(MakeMouse(e->button() == Qt::LeftButton ? MouseKind::LeftUp : MouseKind::RightUp,
                                          e->position(), e->modifiers(), e->buttons()));
}

void CQtViewWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_host && m_host->View() && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
        m_host->View()->OnMouse(MakeMouse(e->button() == Qt::LeftButton ? MouseKind::LeftDouble : MouseKind::RightDouble,
                                          e->position(), e->modifiers(), e->buttons()));
}

void CQtViewWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (m_host && m_host->View())
        m_host->View()->OnMouse(MakeMouse(MouseKind::Move, e->position(), e->modifiers(), e->buttons()));
}

void CQtViewWidget::wheelEvent(QWheelEvent* e)
{
    if (m_host && m_host->View()) {
        MouseEvent m = MakeMouse(MouseKind::Wheel, e->position(), e->modifiers(), e->buttons());
        m.wheel_delta = e->angleDelta().y();
        m_host->View()->OnMouse(m);
        // OnMouse may have led to Detach, hence the second test. A view that doesn't scroll keeps
        // the wheel to itself.
        if (!m_host || !m_host->View() || !m_host->View()->IsScrolling())
            return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void CQtViewWidget::keyPressEvent(QKeyEvent* e)
{
    if (m_host)
        m_host->Key(ToVirtualKey(e->key()), ToModifiers(e->modifiers()), true);
}

void CQtViewWidget::keyReleaseEvent(QKeyEvent* e)
{
    if (m_host && !e->isAutoRepeat())
        m_host->Key(ToVirtualKey(e->key()), ToModifiers(e->modifiers()), false);
}

void CQtViewWidget::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    if (m_host)
        m_host->Focused(true);
}

void CQtViewWidget::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    if (m_host)
        m_host->Focused(false);
}

CQtViewHost::CQtViewHost(CView& view, QWidget* parent) : m_view(&view)
{
    // Either m_list or m_painted is set from here on, and the other methods choose their path by
    // testing m_painted.
    if (CListCtrl* list = view.ListControl()) {
        m_list = new CQtListWidget(*list, parent);
        // The list widget knows nothing of this host: keys arrive by this callback and focus
        // changes by the event filter. The painted widget calls Key and Focused directly.
        m_list->on_key = [this](int key, Modifiers modifiers, bool down) { Key(key, modifiers, down); };
        m_list->installEventFilter(this);
        m_widget = m_list;
    } else {
        m_painted = new CQtViewWidget(*this, parent);
        m_widget = m_painted;
    }
    m_widget->setMinimumWidth(0);
    // For a painted view it is the viewport that carries the picture, not the scroll area around
    // it.
    CQtDesktop::RegisterViewWidget(&view, m_painted ? m_painted->viewport() : m_widget.data());
}

CQtViewHost::~CQtViewHost()
{
    Detach();
    // The widget may have gone already with its parent, which empties the pointer. Otherwise
    // deletion is queued, as one of its event handlers may still be running.
    if (m_widget)
        m_widget->deleteLater();
}

void CQtViewHost::Detach()
{
    // Unregistering needs the view's address, so it comes before the pointer is cleared. A second
    // call skips it, as happens when PanesChanged detaches a host and then destroys it.
    if (m_view)
        CQtDesktop::UnregisterViewWidget(m_view);
    m_view = nullptr;
    if (m_painted)
        m_painted->Detach();
    if (m_list)
        m_list->Detach();
    if (m_edits)
        m_edits->Clear();
}

CSize CQtViewHost::ClientSize() const
{
    // The viewport's size leaves out the scroll bars.
    if (m_painted)
        return FromQSize(m_painted->viewport()->size());
    return m_widget ? FromQSize(m_widget->size()) : CSize();
}

DeviceCaps CQtViewHost::Caps() const
{
    DeviceCaps caps;
    if (m_widget) {
        caps.dpi_x = m_widget->logicalDpiX();
        caps.dpi_y = m_widget->logicalDpiY();
    }
    caps.size = ClientSize();
    return caps;
}

void CQtViewHost::Invalidate(const CRect* device_rect)
{
    if (m_painted) {
        // The whole buffer goes out of date even for a rectangle. The rectangle only limits which
        // part of the window is copied again.
        m_painted->MarkDirty();
        if (device_rect)
            m_painted->viewport()->update(ToQRect(*device_rect));
        else
            m_painted->viewport()->update();
    } else if (m_widget) {
        m_widget->update();
    }
}

void CQtViewHost::UpdateNow()
{
    if (m_painted) {
        m_painted->Render();
        // repaint() paints before it returns, where update() would wait for the event loop.
        m_painted->viewport()->repaint();
    }
}

std::unique_ptr<CDrawContext> CQtViewHost::CreateClientDC()
{
    if (!m_painted)
        return nullptr;
    // Pending drawing is done first, for a later render would otherwise fill over what the context
    // draws. It also gives the buffer its present size.
    m_painted->Render();
    // A context on the back buffer; the window shows the result when the context goes.
    struct Holder {
        explicit Holder(QImage& image) : painter(&image) {}
        QPainter painter;
    };
    // Holder is the first base, so its painter exists before CQtDrawContext receives it and is
    // destroyed after it.
    class CClientDC : private Holder, public CQtDrawContext {
    public:
        CClientDC(QImage& image, const DeviceCaps& caps, QWidget* viewport)
            : Holder(image), CQtDrawContext(painter, caps), m_viewport(viewport)
        {
        }
        ~CClientDC() override
        {
            // The update is only queued. The painter ends right after this body, with the Holder
            // base, and so before the window reads the buffer.
            if (m_viewport)
                m_viewport->update();
        }

    private:
        QPointer<QWidget> m_viewport;
    };
    return std::make_unique<CClientDC>(m_painted->Buffer(), Caps(), m_painted->viewport());
}

void CQtViewHost::SetCapture(bool capture)
{
    // The flag follows the request even when the widget has gone, and it is what HasCapture
    // reports.
    m_capture = capture;
    QWidget* target = m_painted ? m_painted->viewport() : m_widget.data();
    if (!target)
        return;
    if (capture)
        target->grabMouse();
    else
        target->releaseMouse();
}

void CQtViewHost::SetFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool CQtViewHost::HasFocus() const
{
    return m_widget && m_widget->hasFocus();
}

void CQtViewHost::SetScrollRange(CSize total, CSize page, CSize line)
{
    m_total = total;
    m_page = page;
    m_line = line;
    // The widget reads the sizes back through ScrollTotal and ScrollLine, so they must be stored
    // by now.
    if (m_painted)
        m_painted->UpdateScrollBars();
}

CPoint CQtViewHost::ScrollPosition() const
{
    if (!m_painted)
        return CPoint();
    return CPoint(m_painted->horizontalScrollBar()->value(), m_painted->verticalScrollBar()->value());
}

void CQtViewHost::ScrollTo(CPoint device)
{
    if (!m_painted)
        return;
    // setValue clamps to the current range, so a larger range has to be set before scrolling into
    // it. An unchanged value causes no scrollContentsBy, which is why the repaint is requested
    // below in any case.
    m_painted->horizontalScrollBar()->setValue(device.x);
    m_painted->verticalScrollBar()->setValue(device.y);
    m_painted->MarkDirty();
    m_painted->viewport()->update();
}

void CQtViewHost::Resized()
{
    if (m_view) {
        const CSize size = ClientSize();
        m_view->OnSize(size.cx, size.cy);
    }
}

void CQtViewHost::Focused(bool in)
{
    if (!m_view)
        return;
    if (in) {
        m_view->OnSetFocus();
        // Gaining focus makes this the frame's active view. Nothing here resets that when focus is
        // lost.
        if (CFrameWnd* frame = m_view->GetParentFrame())
            frame->SetActiveView(m_view);
    } else {
        m_view->OnKillFocus();
    }
}

void CQtViewHost::Key(int key, Modifiers modifiers, bool down)
{
    if (!m_view || key == 0)
        return;
    if (down)
        m_view->OnKeyDown(key, modifiers);
    else
        m_view->OnKeyUp(key, modifiers);
}

void CQtViewHost::ChildEditChanged(CChildEdit& edit)
{
    if (!m_edits) {
        // The edits become children of the viewport, so client coordinates serve as widget
        // positions without conversion.
        QWidget* parent = m_painted ? m_painted->viewport() : m_widget.data();
        if (!parent)
            return;
        m_edits = std::make_unique<CQtChildEdits>(parent, [](CPoint p) { return QPoint(p.x, p.y); });
    }
    m_edits->Changed(edit);
}

void CQtViewHost::ChildEditDestroyed(CChildEdit& edit)
{
    if (m_edits)
        m_edits->Destroyed(edit);
}

bool CQtViewHost::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list && watched == m_list && m_view) {
        if (event->type() == QEvent::FocusIn)
            Focused(true);
        else if (event->type() == QEvent::FocusOut)
            Focused(false);
    }
    // False lets the list handle its own focus event: the filter only watches.
    return false;
}

// ---- Frames -------------------------------------------------------------------

CQtFrameHost::CQtFrameHost(CFrameWnd& frame, CQtMainWindowHost& main, QMdiArea& area) : m_frame(&frame), m_main(main)
{
    m_client = new QWidget;
    auto* layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sub = area.addSubWindow(m_client);
    // Closing must not delete the window. The frame decides about a close in eventFilter, and
    // Destroy queues the deletion.
    m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
    m_sub->setWindowTitle(ToQString(frame.GetTitle()));
    m_sub->installEventFilter(this);
    m_client->installEventFilter(this);
    // Open maximised at once, so the frame knows its client size when it builds its views.
    m_sub->showMaximized();
    // Layout requests usually wait for the event loop. Sending them now, for all objects, and
    // activating the sub-window's layout gives m_client its real size before the constructor
    // returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* l = m_sub->layout())
        l->activate();
}

CQtFrameHost::~CQtFrameHost() = default;

void CQtFrameHost::PanesChanged()
{
    // Every view is detached before any host is destroyed, so focus changes during the teardown
    // can't reach a view.
    for (auto& v : m_views)
        v->Detach();
    m_views.clear();
    if (m_splitter) {
        m_splitter->deleteLater();
        m_splitter = nullptr;
    }
    if (!m_frame || !m_client)
        return;
    QLayout* layout = m_client->layout();
    if (m_frame->IsSplit()) {
        m_splitter = new QSplitter(Qt::Horizontal, m_client);
        m_splitter->setChildrenCollapsible(true);
        layout->addWidget(m_splitter);
        for (int i = 0; i < 2; ++i) {
            // The order counts: the host creates the widget, the widget joins the splitter so that
            // column and pane numbers agree, and only then does the pane get its host.
            m_views.push_back(std::make_unique<CQtViewHost>(*m_frame->GetPane(i), m_splitter));
            m_splitter->addWidget(m_views.back()->Widget());
            m_frame->GetPane(i)->AttachHost(m_views.back().get());
        }
        m_splitter->show();
        layout->activate();  // the splitter takes its width before its columns are set
        // The handle's width isn't available to the columns. With a client of 1000 and a handle of
        // 5, an initial left width of 300 gives 300 and 695, and one of 1200 is clamped to 995 and
        // 0.
        const int w = std::max(0, m_client->width() - m_splitter->handleWidth());
        const int left = std::clamp(m_frame->InitialLeftWidth(), 0, w);
        m_splitter->setSizes({left, w - left});
    } else if (m_frame->GetPaneCount() == 1) {
        m_views.push_back(std::make_unique<CQtViewHost>(*m_frame->GetPane(0), m_client));
        layout->addWidget(m_views.back()->Widget());
        m_views.back()->Widget()->show();
        m_frame->GetPane(0)->AttachHost(m_views.back().get());
    }
    layout->activate();
}

CSize CQtFrameHost::ClientSize() const
{
    return m_client ? FromQSize(m_client->size()) : CSize();
}

void CQtFrameHost::SetColumnWidths(int left, int right, int min_width)
{
    if (!m_splitter)
        return;
    // The splitter's handle takes a few pixels of the client width.
    const int w = std::max(0, m_client->width() - m_splitter->handleWidth());
    left = std::max(0, left);
    // A column that would be too narrow closes altogether. With w 995 and min_width 50, a left of
    // 30 becomes 0, and a left of 960, which leaves 35, becomes 995. If w itself is below
    // min_width, the second test decides and the left column takes everything.
    if (left < min_width)
        left = 0;
    if (w - left < min_width)
        left = w;
    left = std::min(left, w);
    // setSizes divides the splitter's present width, so a splitter that lags behind the client is
    // brought up to date first.
    if (m_splitter->width() != m_client->width())
        m_client->layout()->activate();
    m_splitter->setSizes({left, w - left});
}

int CQtFrameHost::ColumnWidth(int column) const
{
    // Without a splitter the whole client counts as column 0, and other columns have no width.
    if (!m_splitter)
        return column == 0 && m_client ? m_client->width() : 0;
    const QList<int> sizes = m_splitter->sizes();
    return column >= 0 && column < sizes.size() ? sizes[column] : 0;
}

void CQtFrameHost::Show(FrameShow how)
{
    if (!m_sub)
        return;
    // Hidden is not a window state in Qt, so it is remembered here, and ShowState tests it before
    // the others.
    m_hidden = how == FrameShow::Hidden;
    switch (how) {
    case FrameShow::Maximized: m_sub->showMaximized(); break;
    case FrameShow::Minimized: m_sub->showMinimized(); break;
    case FrameShow::Normal: m_sub->showNormal(); break;
    case FrameShow::Hidden: m_sub->hide(); break;
    }
}

FrameShow CQtFrameHost::ShowState() const
{
    if (!m_sub || m_hidden)
        return FrameShow::Hidden;
    if (m_sub->isMaximized())
        return FrameShow::Maximized;
    if (m_sub->isMinimized())
        return FrameShow::Minimized;
    return FrameShow::Normal;
}

void CQtFrameHost::Activate()
{
    if (m_sub && m_sub->mdiArea())
        m_sub->mdiArea()->setActiveSubWindow(m_sub);
}

void CQtFrameHost::TitleChanged()
{
    if (m_sub && m_frame)
        m_sub->setWindowTitle(ToQString(m_frame->GetTitle()));
}

void CQtFrameHost::FocusView(CView& view)
{
    // A detached host has a null view and never matches. A widget that already has the focus is
    // left alone.
    for (auto& v : m_views)
        if (v->View() == &view && v->Widget() && !v->Widget()->hasFocus())
            v->Widget()->setFocus(Qt::OtherFocusReason);
}

CQtViewHost* CQtFrameHost::ViewHost(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_views.size()))
        return nullptr;
    return m_views[static_cast<std::size_t>(column)].get();
}

void CQtFrameHost::Destroy()
{
    // Cleared first, so that eventFilter ignores the close and resize events the teardown may set
    // off.
    m_frame = nullptr;
    for (auto& v : m_views)
        v->Detach();
    m_main.FrameHostGone(this);
    if (m_sub) {
        m_sub->removeEventFilter(this);
        // The area gives the window up without deleting it, so the deletion is queued here.
        // m_client goes with it as its child.
        if (QMdiArea* area = m_sub->mdiArea())
            area->removeSubWindow(m_sub);
        m_sub->hide();
        m_sub->deleteLater();
    }
    // When the frame's Close leads here, eventFilter is still on the stack, so the host must
    // outlive this call.
    deleteLater();
}

bool CQtFrameHost::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_frame)
        return false;
    if (watched == m_sub && event->type() == QEvent::Close) {
        // The close is refused and swallowed. The window goes only if the frame's Close ends in
        // Destroy.
        event->ignore();
        m_frame->Close();  // may destroy this host (later)
        return true;
    }
    if (watched == m_client && event->type() == QEvent::Resize)
        m_frame->RecalcLayout();
    return false;
}

// ---- The main window ----------------------------------------------------------

class CQtMainWidget : public QMainWindow {
public:
    explicit CQtMainWidget(CQtMainWindowHost& host) : m_host(&host) { setAcceptDrops(true); }
    void Detach() { m_host = nullptr; }
    // The caption is the program's title alone, also while a document window is maximised.
    void SetTitle(const QString& title)
    {
        // Stored first, because setWindowTitle sends a change event that is compared with it.
        m_title = title;
        setWindowTitle(title);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QMainWindow::changeEvent(event);
        // Qt puts a maximised document's title into the caption, and this takes it out again.
        // Setting the title raises the event once more, but by then both agree and it ends. Until
        // SetTitle is called m_title is null and any title stands.
        if (event->type() == QEvent::WindowTitleChange && windowTitle() != m_title && !m_title.isNull())
            setWindowTitle(m_title);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_host) {
            event->accept();  // the model is gone: the window really closes (and the event loop may end)
            return;
        }
        // Ignoring the event keeps the window open while the model decides. If that ends in
        // Destroy, the window is detached and closed again, and takes the branch above.
        event->ignore();
        if (m_host->Model())
            m_host->Model()->OnClose();  // may destroy the window (later)
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Any URL is accepted at this stage, and dropEvent keeps only the local files.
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
    // Destroy clears m_main, so there is a window to delete here only when Destroy was not called.
    if (m_main) {
        m_main->Detach();
        delete m_main.data();
    }
}

QWidget* CQtMainWindowHost::MainWidget()
{
    return CurrentMain().data();
}

QMainWindow* CQtMainWindowHost::Window() const
{
    return m_main.data();
}

QToolBar* CQtMainWindowHost::ToolBar(int id) const
{
    auto it = m_tool_bars.find(id);
    return it == m_tool_bars.end() ? nullptr : it->second;
}

QLabel* CQtMainWindowHost::Pane(int id) const
{
    auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

QAction* CQtMainWindowHost::CommandAction(int id, const std::string& caption, QObject* parent)
{
    auto* action = new QAction(ToQString(caption), parent);
    action->setStatusTip(ToQString(CommandPrompt(id)));
    const std::string tip = CommandTip(id);
    action->setToolTip(ToQString(tip.empty() ? caption : tip));
    // Lets UpdateMenu and Idle find the command from the action alone.
    action->setProperty("qx_command", id);
    connect(action, &QAction::triggered, this, [this, id] {
        // The state is asked for again, as the one shown dates from the last refresh.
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
            // An entry with id 0 and no items becomes an empty submenu.
            QMenu* sub = menu->addMenu(ToQString(item.caption));
            AddMenuItems(sub, item.items);
            // Each submenu refreshes itself when it opens, so UpdateMenu handles one level only.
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
    for (QAction* action : menu->actions()) {
        const QVariant id = action->property("qx_command");
        // Separators and submenu entries carry no id and are left as they are.
        if (!id.isValid())
            continue;
        const CCmdUI ui = m_window->UpdateCommand(id.toInt());
        action->setEnabled(ui.IsEnabled());
        // An action still checked stays checkable for this pass, so that setChecked can clear its
        // mark. On the next refresh it becomes a plain entry.
        action->setCheckable(ui.GetCheck() != 0 || action->isChecked());
        action->setChecked(ui.GetCheck() != 0);
        if (ui.GetText())
            action->setText(ToQString(*ui.GetText()));
    }
}

void CQtMainWindowHost::BuildMenu()
{
    QMenuBar* bar = m_main->menuBar();
    // MenuChanged runs this on a filled bar too, so the old entries go first.
    bar->clear();
    for (const MenuItem& top : m_window->GetMenu()) {
        if (top.separator)
            continue;
        if (top.items.empty() && top.id != 0) {
            bar->addAction(CommandAction(top.id, top.caption, bar));
            continue;
        }
        QMenu* menu = bar->addMenu(ToQString(top.caption));
        AddMenuItems(menu, top.items);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    }
}

bool CQtMainWindowHost::Create()
{
    m_main = new CQtMainWidget(*this);
    CurrentMain() = m_main.data();
    m_main->SetTitle(ToQString(m_window->GetTitle()));
    m_area = new QMdiArea(m_main);
    m_area->setViewMode(QMdiArea::SubWindowView);
    m_main->setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Qt signals null when no document window is active, and the model isn't told of that.
        if (!m_window || !sub)
            return;
        for (CQtFrameHost* f : m_frames)
            if (f->SubWindow() == sub && f->Frame()) {
                // The loop ends with this call, so it doesn't matter if the model changes m_frames
                // during it.
                m_window->FrameActivated(f->Frame());
                return;
            }
    });
    BuildMenu();
    for (const ToolBarSpec& spec : m_window->GetToolBars()) {
        auto* bar = new QToolBar(ToQString(spec.title), m_main);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(24, 24));
        // Counts buttons, not separators: ids 5, 0, 6 use icons 0 and 1. A button whose icon is
        // empty still uses up its place.
        std::size_t icon = 0;
        for (int id : spec.buttons) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction* action = CommandAction(id, CommandTip(id), bar);
            if (icon < spec.icons.size() && !spec.icons[icon].IsEmpty()) {
                const CImageBuffer& img = spec.icons[icon];
                // The QImage only wraps the spec's memory, at four bytes a pixel. copy() gives Qt
                // pixels of its own.
                action->setIcon(QIcon(QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(img.Data()), img.Width(),
                                                                img.Height(), img.Width() * 4, QImage::Format_RGB32)
                                                             .copy())));
            } else {
                action->setIcon(MakeIcon(CommandTip(id), id));
            }
            ++icon;
            bar->addAction(action);
            m_tool_actions.push_back(action);
        }
        m_main->addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(spec.visible);
        m_tool_bars[spec.id] = bar;
    }
    QStatusBar* status = m_main->statusBar();
    for (const StatusPaneSpec& pane : m_window->GetStatusPanes()) {
        auto* label = new QLabel(ToQString(pane.text), status);
        if (pane.kind == PaneKind::Message) {
            m_message = label;
            // The stretch of 1 gives the message pane the width the others leave.
            status->addWidget(label, 1);
        } else {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumWidth(MeasurePaneText(pane.text));
            if (pane.kind != PaneKind::Text)
                label->setEnabled(false);  // lock states are not known here
            status->addPermanentWidget(label);
        }
        m_panes[pane.id] = label;
    }
    // Installed on the application, the filter sees keys before whichever widget has the focus.
    // Destroy has to remove it.
    qApp->installEventFilter(this);
    m_idle = new QTimer(this);
    m_idle->setInterval(250);
    connect(m_idle, &QTimer::timeout, this, [this] { Idle(); });
    m_idle->start();
    return true;
}

void CQtMainWindowHost::Idle()
{
    if (!m_window)
        return;
    for (QAction* action : m_tool_actions) {
        // Hidden bars are skipped and catch up at the first tick after they are shown.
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
    if (maximized)
        m_main->showMaximized();
    else
        m_main->show();
}

IFrameHost* CQtMainWindowHost::CreateFrameHost(CFrameWnd& frame)
{
    if (!m_area)
        return nullptr;
    // The constructor already shows the sub-window, so an activation signalled during it finds no
    // entry in m_frames yet. The list doesn't own the host, which deletes itself in Destroy after
    // FrameHostGone has removed it.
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

void CQtMainWindowHost::ToolBarVisibilityChanged(int id)
{
    if (QToolBar* bar = ToolBar(id); bar && m_window)
        bar->setVisible(m_window->IsToolBarVisible(id));
}

void CQtMainWindowHost::PaneChanged(int id)
{
    QLabel* label = Pane(id);
    if (!label || !m_window)
        return;
    label->setText(ToQString(m_window->GetPaneText(id)));
    // The message pane keeps its stretch. For the others, a width of 0 or less leaves the minimum
    // as it was.
    if (label != m_message) {
        const int width = m_window->GetPaneWidth(id);
        if (width > 0)
            label->setMinimumWidth(width);
    }
}

int CQtMainWindowHost::MeasurePaneText(const std::string& text)
{
    const QFontMetrics fm(m_main ? m_main->statusBar()->font() : QApplication::font());
    // A text of 40 pixels gives 52. Before the window exists, the application's font is used.
    return fm.horizontalAdvance(ToQString(text)) + 12;
}

void CQtMainWindowHost::TitleChanged()
{
    if (m_main && m_window)
        m_main->SetTitle(ToQString(m_window->GetTitle()));
}

void CQtMainWindowHost::PostClose()
{
    // Queued, so the caller finishes before closeEvent runs.
    if (m_main)
        QMetaObject::invokeMethod(m_main.data(), &QWidget::close, Qt::QueuedConnection);
}

void CQtMainWindowHost::Destroy()
{
    // Cleared first, so the timer, the key filter and the actions find no model from here on.
    m_window = nullptr;
    qApp->removeEventFilter(this);
    if (m_idle)
        m_idle->stop();
    if (m_main) {
        // Detaching comes before close(), since closeEvent would otherwise refuse and ask the
        // model again.
        m_main->Detach();
        m_main->close();  // the last window closed ends the program's event loop
        m_main->deleteLater();
        // Deletion is already queued, and an empty pointer keeps the destructor from deleting the
        // window as well.
        m_main.clear();
    }
    deleteLater();
}

bool CQtMainWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_window || !m_main || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys for other top-level windows, and all keys while a modal dialog is open, go their normal
    // way.
    if (!widget || widget->window() != m_main.data() || QApplication::activeModalWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A key event propagating to the parents is seen once.
    if (m_last_key_event == event && m_last_key_time == key->timestamp())
        return false;
    // The address alone isn't enough, as a later event can be created at the same place. The
    // timestamp tells them apart.
    m_last_key_event = event;
    m_last_key_time = key->timestamp();
    const int vk = ToVirtualKey(key->key());
    if (vk == 0)
        return false;
    const Modifiers mods = ToModifiers(key->modifiers());
    const bool down = event->type() == QEvent::KeyPress;
    // Lets every press through, repeated ones included, but only the final release of a held key.
    if (!key->isAutoRepeat() || down)
        if (m_window->PreTranslateKey(vk, mods, down))
            return true;
    // PreTranslateKey may have led to Destroy, so m_window is tested again. An accelerator's key
    // is consumed, and the focused widget doesn't get it too.
    if (down && m_window && m_window->FindAccelerator(vk, mods) != 0) {
        m_window->TranslateAccelerator(vk, mods);
        return true;
    }
    return false;
}

}  // namespace qx::qt

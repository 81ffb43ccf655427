#include "platform/qt/QtFrameHost.h"

#include "platform/FrameWnd.h"
#include "platform/View.h"
#include "platform/qt/QtConvert.h"
#include "platform/MainWindow.h"
#include "platform/qt/QtMainWindowHost.h"
#include "platform/qt/QtViewHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QSplitter>
#include <QVariant>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::qt {
namespace {

// Set on a window opened before its area had a size: it takes the normal
// size at its first restore, whatever size Qt restores it to.
constexpr const char* kNormalSizePending = "qx_normal_size_pending";

}  // namespace

CQtFrameHost::CQtFrameHost(CFrameWnd& frame, CQtMainWindowHost& main, QMdiArea& area) : m_frame(&frame), m_main(main)
{
    m_client = new QWidget;
    auto* layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sub = area.addSubWindow(m_client);
    m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
    m_sub->setWindowTitle(ToQString(frame.GetTitle()));
    m_sub->installEventFilter(this);
    m_client->installEventFilter(this);
    // The size the window takes when the person restores it; an area not laid
    // out yet gives it at the first restore instead.
    if (FitsNormalSize(area))
        GiveNormalGeometry(*m_sub);
    else
        m_sub->setProperty(kNormalSizePending, true);
    // An area that gets its size later gives the windows restored in it theirs.
    m_viewport = area.viewport();
    m_viewport->installEventFilter(this);
    // Open maximised at once, so the frame knows its client size when it builds its views.
    m_sub->showMaximized();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* l = m_sub->layout())
        l->activate();
}

CQtFrameHost::~CQtFrameHost() = default;

void CQtFrameHost::PanesChanged()
{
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
    // A column: its view.
    auto column = [this](int i, QWidget* parent) -> QWidget* {
        m_views.push_back(std::make_unique<CQtViewHost>(*m_frame->GetPane(i), parent));
        m_frame->GetPane(i)->AttachHost(m_views.back().get());
        return m_views.back()->Widget();
    };
    if (m_frame->IsSplit()) {
        m_splitter = new QSplitter(Qt::Horizontal, m_client);
        m_splitter->setChildrenCollapsible(true);
        layout->addWidget(m_splitter);
        for (int i = 0; i < 2; ++i)
            m_splitter->addWidget(column(i, m_splitter));
        m_splitter->show();
        layout->activate();  // the splitter takes its width before its columns are set
        const int w = std::max(0, m_client->width() - m_splitter->handleWidth());
        const int left = std::clamp(m_frame->InitialLeftWidth(), 0, w);
        m_splitter->setSizes({left, w - left});
    } else if (m_frame->GetPaneCount() == 1) {
        QWidget* w = column(0, m_client);
        layout->addWidget(w);
        w->show();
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
    if (left < min_width)
        left = 0;
    if (w - left < min_width)
        left = w;
    left = std::min(left, w);
    if (m_splitter->width() != m_client->width())
        m_client->layout()->activate();
    m_splitter->setSizes({left, w - left});
}

int CQtFrameHost::ColumnWidth(int column) const
{
    if (!m_splitter)
        return column == 0 && m_client ? m_client->width() : 0;
    const QList<int> sizes = m_splitter->sizes();
    return column >= 0 && column < sizes.size() ? sizes[column] : 0;
}

void CQtFrameHost::Show(FrameShow how)
{
    if (!m_sub)
        return;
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
    for (auto& v : m_views)
        if (v->View() == &view && v->Widget() && !v->Widget()->hasFocus())
            v->Widget()->setFocus(Qt::OtherFocusReason);
}

bool CQtFrameHost::FitsNormalSize(const QMdiArea& area)
{
    const QSize size = area.viewport()->size();
    return size.width() >= 200 && size.height() >= 150;
}

void CQtFrameHost::GiveNormalGeometry(QMdiSubWindow& sub)
{
    QMdiArea* area = sub.mdiArea();
    if (!area || !FitsNormalSize(*area))
        return;
    // Three quarters of the area, each window a title bar lower and to the
    // right of the one before, back to the corner where it would leave the area.
    const QSize space = area->viewport()->size();
    const QSize size(space.width() * 3 / 4, space.height() * 3 / 4);
    const int step = std::max(8, sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &sub));
    const int places =
        std::max(1, std::min((space.width() - size.width()) / step, (space.height() - size.height()) / step) + 1);
    const int index = static_cast<int>(std::max<qsizetype>(0, area->subWindowList().indexOf(&sub)));
    const int offset = (index % places) * step;
    sub.setGeometry(QRect(QPoint(offset, offset), size));
    sub.setProperty(kNormalSizePending, QVariant());
}

void CQtFrameHost::EnsureNormalSize(QMdiSubWindow& sub)
{
    QMdiArea* area = sub.mdiArea();
    if ((sub.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) || !area || !FitsNormalSize(*area))
        return;
    const QSize space = area->viewport()->size();
    if (sub.property(kNormalSizePending).toBool() || sub.width() < space.width() / 4 ||
        sub.height() < space.height() / 4)
        GiveNormalGeometry(sub);
}

void CQtFrameHost::Destroy()
{
    const CDocument* document = m_frame ? m_frame->GetDocument() : nullptr;
    m_frame = nullptr;
    for (auto& v : m_views)
        v->Detach();
    m_main.FrameHostGone(this);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    if (m_sub) {
        m_sub->removeEventFilter(this);
        // The window under a closed maximised one is maximised in turn, as it
        // would be when activated; restored windows stay as they are.
        const bool maximised = m_sub->isMaximized() && !m_hidden;
        QMdiArea* area = m_sub->mdiArea();
        const bool was_active = area && area->activeSubWindow() == m_sub;
        // The window the person turns back to: the latest used of the same
        // document (a report's experiment frame), else the latest used.
        std::vector<QMdiSubWindow*> same_document;
        if (document)
            for (CFrameWnd* other : m_main.Model()->GetFrames())
                if (auto* host = dynamic_cast<CQtFrameHost*>(other->Host());
                    host && host != this && other->GetDocument() == document && host->SubWindow())
                    same_document.push_back(host->SubWindow());
        if (area)
            area->removeSubWindow(m_sub);
        m_sub->hide();
        m_sub->deleteLater();
        QMdiSubWindow* next = nullptr;
        if (area && (maximised || was_active)) {
            const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
            for (bool own_document : {true, false}) {
                for (auto it = order.rbegin(); it != order.rend() && !next; ++it)
                    if (*it != m_sub && (*it)->isVisible() && !(*it)->isMinimized() &&
                        (!own_document ||
                         std::find(same_document.begin(), same_document.end(), *it) != same_document.end()))
                        next = *it;
                if (next || !maximised)
                    break;
            }
        }
        if (next) {
            if (maximised) {
                // A window left flagged maximised behind the closed one keeps
                // the flag but not the size: restore it, then maximise it.
                if (next->isMaximized()) {
                    next->showNormal();
                    EnsureNormalSize(*next);
                }
                next->showMaximized();
            }
            area->setActiveSubWindow(next);
        }
    }
    deleteLater();
}

bool CQtFrameHost::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_frame)
        return false;
    if (watched == m_sub && event->type() == QEvent::Close) {
        event->ignore();
        m_frame->Close();  // may destroy this host (later)
        return true;
    }
    // A window restored to a size too small to use (it opened maximised
    // before the area had its size) takes the normal size, once Qt has
    // restored it.
    if (watched == m_viewport && event->type() == QEvent::Resize && m_sub)
        EnsureNormalSize(*m_sub);
    if (watched == m_sub && event->type() == QEvent::WindowStateChange)
        QMetaObject::invokeMethod(
            this,
            [sub = m_sub] {
                if (sub)
                    EnsureNormalSize(*sub);
            },
            Qt::QueuedConnection);
    if (watched == m_client && event->type() == QEvent::Resize)
        m_frame->RecalcLayout();
    return false;
}

}  // namespace qx::qt

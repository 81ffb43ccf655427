#include "platform/qt/QtViewWidget.h"

#include "platform/SysColours.h"
#include "platform/View.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtImageDrawContext.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtViewHost.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace qx::qt {
namespace {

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

}  // namespace

CQtViewWidget::CQtViewWidget(CQtViewHost& host, QWidget* parent) : QAbstractScrollArea(parent), m_host(&host)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setMinimumWidth(0);
}

void CQtViewWidget::Render()
{
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (m_buffer.size() != size) {
        m_buffer = QImage(size, QImage::Format_RGB32);
        m_dirty = true;
    }
    if (!m_dirty)
        return;
    m_dirty = false;
    m_buffer.fill(ToQColor(GetSysColour(SysColour::Window)));
    if (!m_host || !m_host->View())
        return;
    CQtImageDrawContext dc(m_buffer, m_host->Caps().dpi_y);
    m_host->View()->Paint(dc);
}

void CQtViewWidget::paintEvent(QPaintEvent*)
{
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

}  // namespace qx::qt

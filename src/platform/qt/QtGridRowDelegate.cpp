/*
 * Paints a table view's cells and takes its mouse clicks on behalf of a grid. Both paths look up
 * the grid's row handler afresh for each event, so one set or removed later takes effect at once.
 * With a handler, the viewport's event filter draws the background first, then paint() has the row
 * drawn once per visible cell, each time clipped to that cell. After Detach() clears the grid
 * pointer, both paths leave the work to Qt.
 */
#include "platform/qt/QtGridRowDelegate.h"

#include "platform/GridCtrl.h"
#include "platform/GridRowHandler.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDrawContext.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTableView>

namespace qx::qt {

CQtGridRowDelegate::CQtGridRowDelegate(QTableView& table, const CGridCtrl& grid)
    : QStyledItemDelegate(&table), m_table(&table), m_grid(&grid)
{
    // A table's paint and mouse events arrive at its viewport, not at the table itself.
    table.viewport()->installEventFilter(this);
}

void CQtGridRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    IGridRowHandler* handler = m_grid != nullptr ? GetGridRowHandler(*m_grid) : nullptr;
    if (handler == nullptr) {
        // A callback that returns false hands the cell back to the styled drawing below.
        if (m_grid != nullptr && m_grid->on_draw_cell && index.isValid() && DrawCell(painter, option, index))
            return;
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QHeaderView* header = m_table->horizontalHeader();
    std::vector<int> widths;
    for (int c = 0; c < header->count(); ++c)
        widths.push_back(header->sectionSize(c));
    const int left = m_table->columnViewportPosition(0);
    const int right = header->count() > 0 ? m_table->columnViewportPosition(header->count() - 1) +
                                                header->sectionSize(header->count() - 1)
                                          : left;
    // The right and bottom edges lie outside the rectangle, while QRect::bottom() is the last
    // pixel inside: a row at top 20, 18 high, has bottom() 37 and ends at 38 here. With the view
    // scrolled 30 pixels sideways, left is -30.
    const CRect row_rect(left, option.rect.top(), right, option.rect.bottom() + 1);
    painter->save();
    {
        // The block ends the drawing context before restore() gives the painter its state back.
        DeviceCaps caps;
        caps.size = CSize(m_table->viewport()->width(), m_table->viewport()->height());
        CQtDrawContext dc(*painter, caps);
        dc.SetBaseClip(option.rect);
        // Also as the logical clip, so that the handler can skip the cells outside it.
        dc.SelectClipRect(FromQRect(option.rect));
        handler->DrawGridRow(dc, index.row(), row_rect, widths);
    }
    painter->restore();
}

// A cell the grid's owner draws through a drawing context clipped to it.
bool CQtGridRowDelegate::DrawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    bool drawn = false;
    painter->save();
    {
        DeviceCaps caps;
        if (const QWidget* w = option.widget) {
            caps.dpi_x = w->logicalDpiX();
            caps.dpi_y = w->logicalDpiY();
            caps.size = FromQSize(w->size());
            caps.pixel_ratio = w->devicePixelRatioF();
        }
        CQtDrawContext dc(*painter, caps);
        dc.SetBaseClip(option.rect);
        const QRect& r = option.rect;
        drawn = m_grid->on_draw_cell(dc, index.row(), index.column(),
                                     CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
                                     (option.state & QStyle::State_Selected) != 0);
    }
    painter->restore();
    return drawn;
}

bool CQtGridRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    IGridRowHandler* handler = m_grid != nullptr ? GetGridRowHandler(*m_grid) : nullptr;
    if (handler == nullptr || watched != m_table->viewport())
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
        // The background first; the table paints its rows over it.
        QPainter painter(m_table->viewport());
        DeviceCaps caps;
        caps.size = CSize(m_table->viewport()->width(), m_table->viewport()->height());
        CQtDrawContext dc(painter, caps);
        handler->DrawGridBackground(dc, CRect(0, 0, caps.size.cx, caps.size.cy));
        // The local painter closes on return, before the table opens its own on the same viewport;
        // false lets the paint event go on to the table.
        return false;
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool double_click = event->type() == QEvent::MouseButtonDblClick;
    if (!(press || double_click))
        return QStyledItemDelegate::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A right double click sets neither flag value that passes the next test, so it goes to the
    // base class.
    const bool right = press && mouse->button() == Qt::RightButton;
    if (mouse->button() != Qt::LeftButton && !right)
        return QStyledItemDelegate::eventFilter(watched, event);
    const QPoint at = mouse->position().toPoint();
    // Beyond the last row or column these give -1, which is passed on to the handler.
    const int row = m_table->rowAt(at.y());
    const int col = m_table->columnAt(at.x());
    Modifiers modifiers;
    modifiers.shift = (mouse->modifiers() & Qt::ShiftModifier) != 0;
    modifiers.ctrl = (mouse->modifiers() & Qt::ControlModifier) != 0;
    modifiers.alt = (mouse->modifiers() & Qt::AltModifier) != 0;
    // Kept across a handler that may run a dialog and close the grid.
    const QPointer<QTableView> table(m_table);
    if (double_click)
        handler->GridLeftDoubleClick(row, col);
    else if (right)
        handler->GridRightClick(row, col, modifiers);
    else
        handler->GridLeftClick(row, col, modifiers);
    // The delegate is the table's child and dies with it: once this pointer is null, no member may
    // be read.
    if (table) {
        table->viewport()->update();
        // An editor the click opened keeps the focus.
        if (m_grid == nullptr || !m_grid->IsEditing())
            table->setFocus();
    }
    // Consuming the event keeps the table from selecting or opening an editor itself.
    return true;
}

}  // namespace qx::qt

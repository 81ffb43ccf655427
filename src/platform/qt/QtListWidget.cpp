/*
 * Keeps a Qt scroll area and a list model in step, in both directions. A change in the model
 * arrives at ListChanged, which syncs the columns, then the geometry, and asks for a repaint;
 * painting reads rows, cells and selection straight from the model. Clicks, navigation keys,
 * scrolling and header drags are handed to the model. Its client coordinates include the header
 * while the viewport starts below it, so ToClient and ToViewport shift y. m_syncing marks changes
 * the widget makes itself, so they are not taken for new ones. After Detach m_list is null and the
 * handlers leave the model alone.
 */
#include "platform/qt/QtListWidget.h"

#include "platform/SysColours.h"
#include "platform/qt/QtChildEdits.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtHeaderFit.h"
#include "platform/qt/QtKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace qx::qt {
namespace {

// Shared by PreferredSize and SyncGeometry, so the size asked for and the rows laid out agree: a
// font 16 pixels high gives rows of 20.
int RowHeight(const QFontMetrics& fm)
{
    return fm.height() + 4;
}

// A header one line of `font` high.
int HeaderHeight(const QFont& font, const QStyle* style)
{
    // The style measures a whole section, so its own margins count. Only the height is used, so
    // the width of the sample text does not matter.
    QStyleOptionHeader option;
    option.fontMetrics = QFontMetrics(font);
    option.text = QStringLiteral("Xg");
    return style->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), nullptr).height();
}

Qt::Alignment ToAlignment(ListAlign align)
{
    // Left leaves the switch for the final return, which also serves a value outside the enum.
    switch (align) {
    case ListAlign::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ListAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ListAlign::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

CQtListWidget::CQtListWidget(CListCtrl& list, QWidget* parent) : QAbstractScrollArea(parent), m_list(&list)
{
    m_header_model = new QStandardItemModel(this);
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setModel(m_header_model);
    m_header->setSectionsClickable(true);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setHighlightSections(false);
    // Without this QHeaderView would stop a drag at a minimum taken from the style; a column's
    // least width is left to m_fit.
    m_header->setMinimumSectionSize(0);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_list)
            m_list->ClickColumn(section);
    });
    // The signal also comes from resizeSection in SyncColumns, where m_syncing holds it back.
    // UserSized runs first, so that if ResizeColumn raises ListChanged, the fit already knows the
    // user's width.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_list && !m_syncing) {
            m_fit.UserSized(section, size);
            m_list->ResizeColumn(section, size);
        }
    });
    setFocusPolicy(Qt::StrongFocus);
    // The horizontal bar counts pixels and the vertical one rows, so one step is 8 pixels or a
    // single row.
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setSingleStep(1);
    // The header and its model exist by now, so notifications can be served from here on. The two
    // syncs then take over what the list already holds.
    m_list->SetObserver(this);
    SyncColumns();
    SyncGeometry();
}

CQtListWidget::~CQtListWidget()
{
    Detach();
}

void CQtListWidget::Detach()
{
    // A second call, such as the destructor's after an earlier Detach, finds m_list null and does
    // no harm. List() must not be used afterwards, since it dereferences the pointer.
    if (m_list)
        m_list->SetObserver(nullptr);
    m_list = nullptr;
    if (m_edits)
        m_edits->Clear();
}

void CQtListWidget::ChildEditChanged(CChildEdit& edit)
{
    // Made with the first child edit, so a list without any has none. The editors sit in the
    // viewport, hence the mapping of their positions through ToViewport.
    if (!m_edits)
        m_edits = std::make_unique<CQtChildEdits>(viewport(), [this](CPoint p) { return ToViewport(p); },
                                                  CQtChildEdits::Kind::CellEditors);
    m_edits->Changed(edit);
}

void CQtListWidget::ChildEditDestroyed(CChildEdit& edit)
{
    if (m_edits)
        m_edits->Destroyed(edit);
}

void CQtListWidget::SyncColumns()
{
    if (!m_list)
        return;
    // Until this is cleared, a ListChanged raised by SetColumnWidth returns at once instead of
    // re-entering here, and resizeSection is not reported as a drag by the user.
    m_syncing = true;
    const int n = m_list->GetColumnCount();
    if (m_header_model->columnCount() != n)
        m_header_model->setColumnCount(n);
    for (int c = 0; c < n; ++c) {
        // A column is at least as wide as its title: the model learns the width shown.
        const int fitted = m_fit.Fit(*m_header, c, m_list->GetColumn(c).width, ToQString(m_list->GetColumn(c).title));
        if (fitted != m_list->GetColumn(c).width)
            m_list->SetColumnWidth(c, fitted);
        // Fetched after SetColumnWidth, so the width compared and applied below is the fitted one.
        const ListColumn& column = m_list->GetColumn(c);
        const QString title = ToQString(column.title);
        if (m_header_model->headerData(c, Qt::Horizontal).toString() != title)
            m_header_model->setHeaderData(c, Qt::Horizontal, title);
        // A title wider than its column shows its start, and whole in a tool tip.
        const bool fits = m_header->fontMetrics().horizontalAdvance(title) + 8 <= column.width;
        // The test keeps 8 pixels spare: a title 60 pixels wide fits a column of 68 but not one of
        // 67. One that does not fit goes left even in a right-aligned column, or its start would
        // be cut off.
        const Qt::Alignment align = fits ? ToAlignment(column.align) : (Qt::AlignLeft | Qt::AlignVCenter);
        m_header_model->setHeaderData(c, Qt::Horizontal, static_cast<int>(align), Qt::TextAlignmentRole);
        m_header_model->setHeaderData(c, Qt::Horizontal, fits ? QString() : title, Qt::ToolTipRole);
        if (m_header->sectionSize(c) != column.width)
            m_header->resizeSection(c, column.width);
    }
    m_header->setVisible(m_list->show_header);
    m_syncing = false;
}

QSize CQtListWidget::PreferredSize(const CListCtrl& list, const QFont& font)
{
    const int rows = list.GetPreferredRows();
    const int chars = list.GetPreferredChars();
    // With neither direction set the result is an invalid size; with one set, only the other is
    // -1.
    if (rows <= 0 && chars <= 0)
        return {};
    const QFontMetrics fm(font);
    const QStyle* style = QApplication::style();
    const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the scroll bar across the other way, which shows whenever the
    // content is larger than this.
    const int width = chars > 0 ? chars * fm.averageCharWidth() + frame + bar : -1;
    const int header = list.show_header ? HeaderHeight(font, style) : 0;
    // With a header of 24, 10 rows of 20, a frame of 2 and a bar of 15, this gives 241.
    const int height = rows > 0 ? header + rows * RowHeight(fm) + frame + bar : -1;
    return QSize(width, height);
}

void CQtListWidget::SyncGeometry()
{
    if (!m_list)
        return;
    const int header_h = m_list->show_header ? HeaderHeight(m_header->font(), m_header->style()) : 0;
    // The margin opens the strip the header is placed in. It moves the viewport, so the viewport's
    // geometry is read only afterwards.
    setViewportMargins(0, header_h, 0, 0);
    const QRect vp = viewport()->geometry();
    m_header->setGeometry(vp.left(), vp.top() - header_h, vp.width(), header_h);
    const int row_h = RowHeight(fontMetrics());
    // The model's view includes the header: a viewport 300 high under a header of 24 is passed as
    // 324.
    m_list->SetViewGeometry(CSize(viewport()->width(), viewport()->height() + header_h), row_h, header_h);
    // Changing a bar's range or value calls scrollContentsBy, which would write a half-updated
    // position back to the model.
    m_syncing = true;
    QScrollBar* v = verticalScrollBar();
    // 100 items with 20 to a page give 0 to 80; a list shorter than its page gives 0 to 0. The
    // range is set before the value because the bar clamps its value to the range.
    v->setRange(0, std::max(0, m_list->GetItemCount() - std::max(1, m_list->GetCountPerPage())));
    v->setPageStep(std::max(1, m_list->GetCountPerPage()));
    v->setValue(m_list->GetTopIndex());
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, m_list->GetTotalWidth() - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setValue(m_list->GetScrollX());
    // Done here because scrollContentsBy, which otherwise moves the header, is held back during
    // the sync.
    m_header->setOffset(m_list->GetScrollX());
    m_syncing = false;
}

void CQtListWidget::ListChanged()
{
    if (m_syncing)
        return;  // a width the sync itself gave the model
    SyncColumns();
    SyncGeometry();
    viewport()->update();
}

QPoint CQtListWidget::ToViewport(CPoint client) const
{
    // With a header of 24, client y 30 becomes viewport y 6. ToClient is the inverse; without a
    // model both leave y as it is.
    return QPoint(client.x, client.y - (m_list ? m_list->GetHeaderHeight() : 0));
}

CPoint CQtListWidget::ToClient(const QPoint& viewport) const
{
    return CPoint(viewport.x(), viewport.y() + (m_list ? m_list->GetHeaderHeight() : 0));
}

void CQtListWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QColor window = ToQColor(GetSysColour(SysColour::Window));
    painter.fillRect(viewport()->rect(), window);
    if (!m_list)
        return;
    const int header_h = m_list->GetHeaderHeight();
    const int first = m_list->GetTopIndex();
    // One row beyond the full page, for the row cut off at the bottom: from row 10 with 20 to a
    // page, rows 10 to 30 are drawn.
    const int last = std::min(m_list->GetItemCount(), first + m_list->GetCountPerPage() + 1);
    std::unique_ptr<CQtDrawContext> dc;
    if (m_list->owner_draw && m_list->on_draw_item) {
        DeviceCaps caps;
        caps.dpi_x = logicalDpiX();
        caps.dpi_y = logicalDpiY();
        caps.size = CSize(viewport()->width(), viewport()->height());
        painter.save();  // the owner's pen, brush and clip end with its rows
        dc = std::make_unique<CQtDrawContext>(painter, caps);
        dc->SetViewportOrg(CPoint(0, -header_h));  // the model's client coordinates include the header
    }
    const QColor text = ToQColor(GetSysColour(SysColour::WindowText));
    const QColor highlight = ToQColor(GetSysColour(SysColour::Highlight));
    const QColor highlight_text = ToQColor(GetSysColour(SysColour::HighlightText));
    for (int row = first; row < last; ++row) {
        const CRect item = m_list->GetItemRect(row);
        const bool selected = m_list->IsSelected(row);
        if (dc) {
            // Saved and restored for each row, so the clip and whatever the callback sets do not
            // reach the next one.
            const int level = dc->SaveDC();
            dc->SelectClipRect(item);
            m_list->on_draw_item(*dc, ListDrawItem{row, item, selected, row == m_list->GetFocusedRow()});
            dc->RestoreDC(level);
            continue;
        }
        const QRect r(ToViewport(item.TopLeft()), QSize(item.Width(), item.Height()));
        if (selected)
            painter.fillRect(r, highlight);
        painter.setPen(selected ? highlight_text : text);
        for (int c = 0; c < m_list->GetColumnCount(); ++c) {
            const CRect cell = m_list->GetSubItemRect(row, c);
            // Three pixels are kept free on each side: a cell 100 wide leaves 94 for the text,
            // which is elided to that width.
            const QRect qr = QRect(ToViewport(cell.TopLeft()), QSize(cell.Width(), cell.Height())).adjusted(3, 0, -3, 0);
            const QString s = fontMetrics().elidedText(ToQString(m_list->GetItemText(row, c)), Qt::ElideRight, qr.width());
            painter.drawText(qr, static_cast<int>(ToAlignment(m_list->GetColumn(c).align)), s);
        }
        if (row == m_list->GetFocusedRow() && hasFocus()) {
            painter.setPen(QPen(selected ? highlight_text : text, 1, Qt::DotLine));
            // A one-pixel pen draws a rectangle's right and bottom edges one pixel further out, so
            // the frame is shrunk to stay inside the row.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    if (dc) {
        // The context works on this painter, so it goes before the restore that matches the save
        // made ahead of it.
        dc.reset();
        painter.restore();
    }
    // The keyboard is here but on no row (an empty list, or none chosen yet): the whole list shows it.
    if (hasFocus() && (m_list->GetFocusedRow() < 0 || m_list->GetFocusedRow() >= m_list->GetItemCount())) {
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);  // a frame, not a fill over the rows
        painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
    }
}

void CQtListWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    SyncGeometry();
}

void CQtListWidget::scrollContentsBy(int, int)
{
    // The deltas are not needed: the bars already hold the new position.
    if (!m_list || m_syncing)
        return;
    // If SetScrollX raised ListChanged unguarded, SyncGeometry would set the vertical bar back to
    // the model's old top row before that row is read below.
    m_syncing = true;
    m_list->SetScrollX(horizontalScrollBar()->value());
    m_list->SetTopIndex(verticalScrollBar()->value());
    m_syncing = false;
    // Taken from the model rather than the bar, so the titles line up with the cells, which are
    // painted from the model.
    m_header->setOffset(m_list->GetScrollX());
    viewport()->update();
}

void CQtListWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_list)
        return;
    setFocus();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::LeftButton)
        m_list->Click(ToClient(event->position().toPoint()), ListMouse::LeftDown, shift, ctrl);
    else if (event->button() == Qt::RightButton)
        m_list->Click(ToClient(event->position().toPoint()), ListMouse::RightDown, shift, ctrl);
}

void CQtListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_list)
        return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::LeftButton)
        m_list->Click(ToClient(event->position().toPoint()), ListMouse::LeftUp, shift, ctrl);
    else if (event->button() == Qt::RightButton)
        m_list->Click(ToClient(event->position().toPoint()), ListMouse::RightUp, shift, ctrl);
}

void CQtListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so the model sees LeftDown, LeftUp, LeftDouble
    // and LeftUp.
    if (m_list && event->button() == Qt::LeftButton)
        m_list->Click(ToClient(event->position().toPoint()), ListMouse::LeftDouble,
                      event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
}

void CQtListWidget::keyPressEvent(QKeyEvent* event)
{
    if (!m_list) {
        event->ignore();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // No focused row (-1) counts as row 0 here; Down tests for it separately, so that it lands on
    // row 0 and not on row 1.
    const int focus = std::max(0, m_list->GetFocusedRow());
    const int page = std::max(1, m_list->GetCountPerPage());
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up: target = focus - 1; break;
    case Qt::Key_Down: target = m_list->GetFocusedRow() < 0 ? 0 : focus + 1; break;
    case Qt::Key_PageUp: target = focus - page; break;
    case Qt::Key_PageDown: target = focus + page; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = m_list->GetItemCount() - 1; break;
    default: break;
    }
    // Up and PageUp still navigate when the target falls below 0: PageUp from row 3 with a page of
    // 10 gives -7, clamped to 0. End in an empty list gives -1 and does not navigate. A target
    // past the last row is passed on unclamped.
    const bool navigates = target >= 0 || event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
    if (navigates)
        m_list->KeyNavigate(std::max(0, target), shift, ctrl);
    // When set, on_key gets every press, including one that has just navigated, and the event
    // stays accepted.
    if (on_key)
        on_key(ToVirtualKey(event->key()), ToModifiers(event->modifiers()), true);
    else if (!navigates)
        event->ignore();  // in a dialog: Escape and Enter are the dialog's
}

void CQtListWidget::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The dotted focus frames depend on hasFocus(), so gaining or losing the keyboard needs a
    // repaint.
    viewport()->update();
}

void CQtListWidget::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void CQtListWidget::keyReleaseEvent(QKeyEvent* event)
{
    // Without on_key a release is left to the parent widget.
    if (on_key)
        on_key(ToVirtualKey(event->key()), ToModifiers(event->modifiers()), false);
    else
        event->ignore();
}

}  // namespace qx::qt

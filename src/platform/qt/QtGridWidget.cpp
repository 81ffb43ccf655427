/*
 * Shows a CGridCtrl in a Qt table view and carries changes both ways. GridChanged() copies the
 * grid's size, column widths, sort arrow, selection and focus into the view, while the model
 * fetches cell texts from the grid on demand. What the user does in the view goes back through the
 * grid's own calls. m_syncing marks a copy in progress, so that a change made in one direction is
 * not echoed in the other. Detach() clears the grid pointers of widget, model and delegate, and
 * must run before the grid goes away.
 */
#include "platform/qt/QtGridWidget.h"

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtGridHeader.h"
#include "platform/qt/QtGridRowDelegate.h"
#include "platform/qt/QtHeaderFit.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace qx::qt {

void CQtGridModel::Refresh()
{
    // An empty grid has no last cell: the range would end at row or column -1.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int CQtGridModel::rowCount(const QModelIndex& parent) const
{
    // A table is flat: a valid parent is a cell, and cells have no children.
    return m_grid && !parent.isValid() ? m_grid->GetRowCount() : 0;
}

int CQtGridModel::columnCount(const QModelIndex& parent) const
{
    return m_grid && !parent.isValid() ? m_grid->GetColumnCount() : 0;
}

QVariant CQtGridModel::data(const QModelIndex& index, int role) const
{
    if (!m_grid || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return ToQString(m_grid->GetItemText(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (m_grid->GetColumn(index.column()).right_aligned ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

QVariant CQtGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_grid || role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_grid->GetColumnCount() ? ToQString(m_grid->GetColumn(section).title) : QVariant();
    // Row numbers count from 1: section 0 shows 1.
    return section + 1;
}

Qt::ItemFlags CQtGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Whether a cell may really be edited is asked when editing starts.
    if (m_grid && index.isValid() && (m_grid->GetColumn(index.column()).editable || m_grid->on_begin_edit))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CQtGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_grid || role != Qt::EditRole)
        return false;
    // The text goes to the edit that UserBeginEdit opened; `index` serves only to repaint the
    // cell.
    const bool accepted = m_grid->UserEndEdit(FromQString(value.toString()), true);
    // Sent for a refused text too, so that the view asks the grid again for what the cell now
    // holds.
    emit dataChanged(index, index);
    return accepted;
}

CQtGridWidget::CQtGridWidget(CGridCtrl& grid, QWidget* parent)
    : QTableView(parent), m_grid(&grid), m_model(new CQtGridModel(grid, this))
{
    // The headers are replaced before the connections below, which bind to the header object in
    // place at that moment.
    setHorizontalHeader(new CQtGridHeader(Qt::Horizontal, this));
    setVerticalHeader(new CQtGridHeader(Qt::Vertical, this));
    setModel(m_model);
    setItemDelegate(new CQtGridRowDelegate(*this, grid));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // uniform rows: virtual grids stay fast
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (m_grid)
            m_grid->UserClickHeader(col);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Resizes made by GridChanged() arrive here too and are skipped. The fit learns a dragged
        // width before the grid does, so that a GridChanged() set off by SetColumnWidth finds it
        // already noted and does not widen the column again.
        if (m_grid && !m_syncing) {
            m_fit.UserSized(col, size);
            m_grid->SetColumnWidth(col, size);
        }
    });
    // With a row handler this stays silent for left double clicks: the delegate's event filter
    // consumes them before the view sees them.
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_grid)
            m_grid->UserDoubleClick(index.row(), index.column());
    });
    grid.AttachHost(this);
    // The first fill: m_rows and m_columns start at -1, which no real count equals, so the model
    // is reset.
    GridChanged();
}

CQtGridWidget::~CQtGridWidget()
{
    Detach();
}

void CQtGridWidget::Detach()
{
    // Another widget may have become the grid's host since; its attachment is left alone.
    if (m_grid && m_grid->Host() == this)
        m_grid->AttachHost(nullptr);
    m_grid = nullptr;
    m_model->Detach();
    if (auto* rows = dynamic_cast<CQtGridRowDelegate*>(itemDelegate()))
        rows->Detach();
}

void CQtGridWidget::GridChanged()
{
    if (!m_grid || m_syncing)
        return;
    m_syncing = true;
    // A reset makes the view forget its selection and current cell, which are set again below;
    // with the counts unchanged, a refresh only has the texts and titles read anew.
    if (m_grid->GetRowCount() != m_rows || m_grid->GetColumnCount() != m_columns) {
        m_rows = m_grid->GetRowCount();
        m_columns = m_grid->GetColumnCount();
        m_model->Reset();
    } else {
        m_model->Refresh();
    }
    for (int c = 0; c < m_columns; ++c) {
        // A column is at least as wide as its title, unless the grid fixes its
        // widths: the model learns the width shown.
        const qx::GridColumn& column = m_grid->GetColumn(c);
        // For example, a grid width of 40 under a title that needs 72 gives 72, which is written
        // back to the grid. The next call passes in 72, and Fit returns it without measuring.
        const int width = m_grid->HasFixedWidths() ? column.width
                                                   : m_fit.Fit(*horizontalHeader(), c, column.width, ToQString(column.title));
        if (width != m_grid->GetColumn(c).width)
            m_grid->SetColumnWidth(c, width);
        if (horizontalHeader()->sectionSize(c) != width)
            horizontalHeader()->resizeSection(c, width);
    }
    setShowGrid(m_grid->HasGridLines());
    // A negative column means that no column is sorted.
    const int sort = m_grid->GetSortColumn();
    horizontalHeader()->setSortIndicatorShown(sort >= 0);
    if (sort >= 0)
        horizontalHeader()->setSortIndicator(sort, m_grid->GetSortOrder() == SortOrder::Descending ? Qt::DescendingOrder
                                                                                                 : Qt::AscendingOrder);
    QItemSelection selection;
    for (const CellRange& r : m_grid->GetSelection())
        selection.select(m_model->index(r.row0, r.col0), m_model->index(r.row1, r.col1));
    // The ranges are gathered first and applied in one step, replacing the old selection. The
    // resulting selectionChanged() does not report back, as m_syncing is set.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current cell without touching the selection just made.
    if (m_grid->GetFocusRow() >= 0)
        selectionModel()->setCurrentIndex(m_model->index(m_grid->GetFocusRow(), m_grid->GetFocusCol()),
                                          QItemSelectionModel::NoUpdate);
    m_syncing = false;
}

bool CQtGridWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only the triggers that open an editor ask the grid (Qt also calls this
    // on every change of the current cell).
    const bool opens = (trigger & editTriggers()) != 0 || trigger == AllEditTriggers;
    // A call that opens no editor, or one for an edit the grid has already begun, goes straight to
    // Qt. So does a read-only cell, which Qt itself refuses.
    if (!opens || !m_grid || !index.isValid() || m_grid->IsEditing() || !(model()->flags(index) & Qt::ItemIsEditable))
        return QTableView::edit(index, trigger, event);
    // The grid has the last word on this cell and may refuse although flags() called it editable.
    if (!m_grid->UserBeginEdit(index.row(), index.column()))
        return false;
    if (QTableView::edit(index, trigger, event))
        return true;
    // The grid has begun an edit but Qt opened no editor: end it without a text, or the grid would
    // go on counting as editing.
    m_grid->UserEndEdit({}, false);
    return false;
}

void CQtGridWidget::GridEditCell(int row, int col)
{
    // The grid is already editing, so edit() goes straight to the editor.
    const QModelIndex index = m_model->index(row, col);
    // On an invalid cell or a failed opening, the edit the grid began is called off.
    if (m_grid && (!index.isValid() || !edit(index, AllEditTriggers, nullptr)))
        m_grid->UserEndEdit({}, false);
}

void CQtGridWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    if (m_grid && m_grid->IsEditing())
        m_grid->UserEndEdit({}, false);  // Escape: nothing was committed
}

void CQtGridWidget::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (!m_grid || m_syncing)
        return;
    std::vector<CellRange> ranges;
    // The whole selection is reported, not just the change in `selected`. Both corners are
    // inclusive: rows 2 to 4 of column 1 become {2, 1, 4, 1}.
    for (const QItemSelectionRange& r : selectionModel()->selection())
        ranges.push_back(CellRange{r.top(), r.left(), r.bottom(), r.right()});
    // If the grid answers with GridChanged(), that call returns at once instead of resetting the
    // selection the user is still making.
    m_syncing = true;
    m_grid->UserSetSelection(ranges);
    m_syncing = false;
}

}  // namespace qx::qt

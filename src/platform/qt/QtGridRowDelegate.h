// Owner-drawn rows and raw clicks for a grid widget whose grid has a row
// handler (platform/GridRowHandler.h): paints each cell by letting the
// handler paint the whole row clipped to the cell, and passes left and right
// clicks on the cells to the handler instead of the table's own selection; the
// handler paints the viewport's background before the rows. Without a
// handler, cells the grid's owner draws (`on_draw_cell`) go through a drawing
// context clipped to the cell and the others are drawn as usual.
#pragma once

#include <QStyledItemDelegate>

class QTableView;

namespace qx {
class CGridCtrl;
}

namespace qx::qt {

class CQtGridRowDelegate : public QStyledItemDelegate {
public:
    CQtGridRowDelegate(QTableView& table, const CGridCtrl& grid);
    void Detach() { m_grid = nullptr; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool DrawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QTableView* m_table;
    const CGridCtrl* m_grid;
};

}  // namespace qx::qt

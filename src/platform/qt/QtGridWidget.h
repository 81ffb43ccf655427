// The Qt form of a grid (CGridCtrl): a table view over a model that asks the
// grid for the texts of the rows it shows (virtual rows cost nothing until
// seen), with gridlines, the sort arrow, cell selection and in-place editing
// reported back to the grid.
#pragma once

#include "platform/GridCtrl.h"
#include "platform/qt/QtHeaderFit.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace qx::qt {

class CQtGridModel : public QAbstractTableModel {
public:
    explicit CQtGridModel(CGridCtrl& grid, QObject* parent) : QAbstractTableModel(parent), m_grid(&grid) {}
    void Detach() { m_grid = nullptr; }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void Refresh();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    CGridCtrl* m_grid;
};

class CQtGridWidget : public QTableView, public IGridHost {
public:
    CQtGridWidget(CGridCtrl& grid, QWidget* parent);
    ~CQtGridWidget() override;
    void Detach();
    void GridChanged() override;
    void GridEditCell(int row, int col) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    CGridCtrl* m_grid;
    CQtGridModel* m_model;
    int m_rows = -1;
    int m_columns = -1;
    bool m_syncing = false;
    CQtHeaderFit m_fit;
};

}  // namespace qx::qt

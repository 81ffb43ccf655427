// The column titles and row numbers of a grid.
#pragma once

#include <QHeaderView>

namespace qx::qt {

// A header whose titles never show in bold (a selected row or column is not
// marked in it): Qt's own sizes its sections for a bold title, which loads a
// bold face for a look the grid does not use. A column title wider than its
// column is elided.
class CQtGridHeader : public QHeaderView {
public:
    CQtGridHeader(Qt::Orientation orientation, QWidget* parent);

protected:
    QSize sectionSizeFromContents(int logical_index) const override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical_index) const override;
};

}  // namespace qx::qt

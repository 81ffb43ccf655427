#include "platform/qt/QtGridHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

namespace qx::qt {

CQtGridHeader::CQtGridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

QSize CQtGridHeader::sectionSizeFromContents(int logical_index) const
{
    if (model() == nullptr)
        return QHeaderView::sectionSizeFromContents(logical_index);
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);  // with the header's own font metrics
    option.section = logical_index;
    option.text = model()->headerData(logical_index, orientation(), Qt::DisplayRole).toString();
    if (isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

}  // namespace qx::qt

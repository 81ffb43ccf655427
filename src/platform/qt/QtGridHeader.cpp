/*
 * A header view that measures sections from their title text and shortens horizontal titles that
 * don't fit. Measuring and painting are separate overrides: one supplies the size hint, the other
 * adjusts the style option for a section's current width.
 */
#include "platform/qt/QtGridHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

namespace qx::qt {

CQtGridHeader::CQtGridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    // A QHeaderView created directly isn't clickable by default.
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
    // Every section reserves room for the arrow, so moving the sort to another column doesn't
    // change the size hints.
    if (isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

void CQtGridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logical_index) const
{
    QHeaderView::initStyleOptionForIndex(option, logical_index);
    if (orientation() != Qt::Horizontal)
        return;
    // A title wider than its column ends in an ellipsis; the style would cut it at both sides.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    // With a margin of 4, a 100-pixel column leaves 88 for the title, less the arrow in the sorted
    // column.
    int room = sectionSize(logical_index) - 2 * margin - 4;
    if (isSortIndicatorShown() && sortIndicatorSection() == logical_index)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this);
    if (room > 0 && option->fontMetrics.horizontalAdvance(option->text) > room)
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room);
}

}  // namespace qx::qt

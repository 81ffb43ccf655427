/*
 * Remembers for each column the width last shown, which tells a width already settled from a new
 * one set by code. Only a new one is measured against the title.
 */
#include "platform/qt/QtHeaderFit.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

namespace qx::qt {

int CQtHeaderFit::TitleWidth(const QHeaderView& header, const QString& title)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.text = title;
    QSize size = header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header);
    // Some styles leave the text hardly a pixel to spare: keep a margin either side.
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, &option, &header);
    // A title 50 pixels wide with a margin of 4 needs at least 50 + 8 + 4 = 62.
    size.setWidth(std::max(size.width(), header.fontMetrics().horizontalAdvance(title) + 2 * margin + 4));
    // Room for the sort arrow, as the header itself measures it.
    if (header.isSortIndicatorShown())
        size.rwidth() += size.height() + header.style()->pixelMetric(QStyle::PM_HeaderMargin, &option, &header);
    return size.width();
}

int CQtHeaderFit::Fit(const QHeaderView& header, int column, int width, const QString& title)
{
    if (column < 0)
        return width;
    // New entries hold -1, which matches no real width, so a column's first width is always
    // fitted.
    if (static_cast<std::size_t>(column) >= m_shown.size())
        m_shown.resize(static_cast<std::size_t>(column) + 1, -1);
    int& shown = m_shown[static_cast<std::size_t>(column)];
    // A column dragged narrower than its title comes back with that same width and stays narrow.
    if (width == shown)
        return width;
    shown = width > 0 ? std::max(width, TitleWidth(header, title)) : width;
    return shown;
}

void CQtHeaderFit::UserSized(int column, int width)
{
    if (column < 0)
        return;
    if (static_cast<std::size_t>(column) >= m_shown.size())
        m_shown.resize(static_cast<std::size_t>(column) + 1, -1);
    m_shown[static_cast<std::size_t>(column)] = width;
}

}  // namespace qx::qt

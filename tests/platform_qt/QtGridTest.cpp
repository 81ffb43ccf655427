// The grid on a table view: virtual rows, sort arrow, selection both ways
// and in-place editing.
#include "platform/GridView.h"
#include "platform/qt/QtGridHeader.h"
#include "platform/qt/QtGridWidget.h"
#include "platform/qt/QtViewHost.h"

#include "QtHostedView.h"
#include "QtTestDesktop.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStyleOptionHeader>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The grid tests share this fixture: a hosted grid with two columns, of which the second can be
// edited. The grid is given no stored text. It asks cell_text for each string, and on_end_edit
// writes a finished edit into the map that cell_text looks in first for column 1, so an edit shows
// at the next read. The tests act on the portable grid control and check the Qt widget, or the
// other way round.
struct HostedGrid : test::CHostedView<qx::CGridView> {
    // The base has built the host by the time the cast runs. The cast gives null for a widget of
    // another class, which the first test asserts against.
    HostedGrid() : CHostedView(QSize(400, 300)), widget(dynamic_cast<qx::qt::CQtGridWidget*>(host->Widget()))
    {
        qx::CGridCtrl& grid = view.GetGridCtrl();
        grid.InsertColumn({"Block", 120, false, false});
        grid.InsertColumn({"Comment", 160, true, false});
        grid.cell_text = [this](int row, int col) {
            ++asked;
            // Asking count() first keeps a mere read from adding an empty entry through
            // operator[].
            if (col == 1 && comments.count(row))
                return comments[row];
            return "row " + std::to_string(row);
        };
        grid.on_end_edit = [this](int row, int, const std::string& text) {
            comments[row] = text;
            return true;
        };
        grid.SetRowCount(1'000'000);
    }
    qx::qt::CQtGridWidget* widget;
    int asked = 0;
    std::map<int, std::string> comments;
};

TEST(QtGrid, VirtualRowsSelectionSortArrowAndEditing)
{
    test::CQtTestDesktopScope desktop;
    HostedGrid h;
    ASSERT_TRUE(h.widget);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.top));
    EXPECT_EQ(h.widget->model()->rowCount(), 1'000'000);
    // Two columns make 2000 calls equal to 1000 rows, far below the million. The count means
    // something only after the window is exposed.
    EXPECT_LT(h.asked, 2000) << "only shown rows are asked for";

    // Selection: code to the view and the user's back to the grid.
    h.view.GetGridCtrl().SelectRange({2, 0, 4, 1});
    // Row 3, column 1 lies inside the range of rows 2 to 4 and columns 0 to 1.
    EXPECT_TRUE(h.widget->selectionModel()->isSelected(h.widget->model()->index(3, 1)));
    // ClearAndSelect drops the earlier six cells, so the grid must report exactly one range of one
    // cell.
    h.widget->selectionModel()->select(h.widget->model()->index(7, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(h.view.GetGridCtrl().GetSelection(), (std::vector<qx::CellRange>{{7, 0, 7, 0}}));

    // The sort arrow follows header clicks.
    QHeaderView* header = h.widget->horizontalHeader();
    // Emitting the signal runs the connected slots without needing a mouse position over the
    // section.
    emit header->sectionClicked(1);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(h.view.GetGridCtrl().GetSortOrder(), qx::SortOrder::Ascending);

    // In-place editing of an editable cell; the first column refuses.
    h.widget->setCurrentIndex(h.widget->model()->index(1, 0));
    QTest::keyClick(h.widget, Qt::Key_F2);
    // No editor at all and a hidden one both count as a refusal.
    EXPECT_FALSE(h.widget->findChild<QLineEdit*>() && h.widget->findChild<QLineEdit*>()->isVisible());
    h.widget->setCurrentIndex(h.widget->model()->index(1, 1));
    QTest::keyClick(h.widget, Qt::Key_F2);
    auto* editor = h.widget->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // With everything selected, the typed word replaces whatever text the editor opened with.
    editor->selectAll();
    QTest::keyClicks(editor, "sputtered");
    EXPECT_EQ(editor->text().toStdString(), "sputtered");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits queued
    EXPECT_EQ(h.comments[1], "sputtered");
    // This read goes through cell_text, which now finds row 1 in the map; without the commit it
    // would give "row 1".
    EXPECT_EQ(h.view.GetGridCtrl().GetItemText(1, 1), "sputtered");
    EXPECT_FALSE(h.view.GetGridCtrl().IsEditing());
}

}  // namespace

#include "platform/DrawContext.h"

namespace {

TEST(QtGrid, OwnerDrawnCellsPaintThroughADrawingContext)
{
    HostedGrid g;
    g.view.GetGridCtrl().SetRowCount(20);
    std::vector<std::pair<int, int>> drawn;
    g.view.GetGridCtrl().on_draw_cell = [&](qx::CDrawContext& dc, int row, int col, const qx::CRect& rect, bool) {
        // Only column 1 is painted here; false leaves column 0 to the grid.
        if (col != 1)
            return false;
        drawn.emplace_back(row, col);
        // Wider than the cell: the context keeps it inside.
        dc.FillSolidRect(qx::CRect(rect.left - 50, rect.top, rect.right + 50, rect.bottom), qx::RGB(0, 200, 0));
        return true;
    };
    g.widget->viewport()->update();
    // Grabbing renders the viewport at once, so the callback has run before its records are
    // checked.
    const QImage image = g.widget->viewport()->grab().toImage();
    ASSERT_FALSE(drawn.empty());
    const QRect cell = g.widget->visualRect(g.widget->model()->index(0, 1));
    const QRect text = g.widget->visualRect(g.widget->model()->index(0, 0));
    const qreal ratio = image.devicePixelRatio();
    // Cell rectangles are in logical pixels and the image in physical ones: at ratio 2, point
    // (100, 20) is read at (200, 40).
    const auto at = [&](QPoint p) { return QColor(image.pixel(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio))); };
    EXPECT_EQ(at(cell.center()), QColor(0, 200, 0));
    // This point is within the 50 pixels by which the fill overshoots to the left, so it would be
    // green without clipping.
    EXPECT_NE(at(QPoint(text.right() - 5, text.center().y())), QColor(0, 200, 0)) << "clipped to its own cell";
}

// A grid with fixed widths shows its columns at the widths given, however
// long their titles; a title wider than its column ends in an ellipsis.
TEST(QtGrid, FixedWidthsKeepNarrowColumnsAndElideTheirTitles)
{
    test::CQtTestDesktopScope desktop;
    HostedGrid hosted;
    qx::CGridCtrl& grid = hosted.view.GetGridCtrl();
    grid.SetFixedWidths(true);
    grid.InsertColumn({"Positive Ions of the Survey", 40, false, false});
    grid.SetRowCount(12);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hosted.top));
    QHeaderView* header = hosted.widget->horizontalHeader();
    EXPECT_EQ(header->sectionSize(2), 40);
    EXPECT_EQ(grid.GetColumn(2).width, 40);

    // The subclass opens up Qt's protected style option calls, to read the title as prepared for
    // painting.
    struct OpenHeader : qx::qt::CQtGridHeader {
        using CQtGridHeader::CQtGridHeader;
        QString Shown(int section) const
        {
            QStyleOptionHeader option;
            initStyleOption(&option);
            initStyleOptionForIndex(&option, section);
            return option.text;
        }
    };
    OpenHeader titles(Qt::Horizontal, nullptr);
    titles.setModel(hosted.widget->model());
    // This separate header has its own section sizes, so it needs the widths of the real one
    // before it can shorten titles alike.
    for (int c = 0; c < 3; ++c)
        titles.resizeSection(c, header->sectionSize(c));
    EXPECT_EQ(titles.Shown(0), "Block");
    const QString narrow = titles.Shown(2);
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
    EXPECT_LE(titles.fontMetrics().horizontalAdvance(narrow), 40);
    // Row numbers are never elided.
    OpenHeader rows(Qt::Vertical, nullptr);
    rows.setModel(hosted.widget->model());
    // Sections count from 0, so 11 is the last of the 12 rows.
    EXPECT_EQ(rows.Shown(11), "12");
}

}  // namespace

// The annotation sheet as a real modeless window: its list shows the active
// block's annotations, the history page reports itself in front, a page's
// Apply adds through the sheet, and closing tells the owner.
#include "../platform_qt/QtTestDesktop.h"

#include "annotations/Annotate.h"
#include "geometry/BlockTransform.h"
#include "pages/annotations/AnnotationContext.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "platform/ListCtrl.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct Context : IAnnotationContext {
    CVamasBlock block;
    // The counters record calls, so a test can demand that one Apply marks the document exactly
    // once.
    int modified = 0;
    int repaints = 0;
    CVamasBlock* GetActiveBlock() override { return &block; }
    bool HasView() override { return true; }
    bool GetActiveTransform(CBlockTransform& t) override
    {
        t.SetClientRect(qx::CPoint(0, 0), qx::CPoint(1000, 1000));
        t.SetDataRect(CDataPoint(0.0, 0.0), CDataPoint(10.0, 100.0));
        return true;
    }
    void InvalidateView() override { ++repaints; }
    void SetModified() override { ++modified; }
    void RefreshAllTiles() override {}
};

TEST(AnnotationSheetWindow, OpensListsAddsAndCloses)
{
    test::CQtTestDesktopScope desktop;
    CScopedSettings settings;
    Context context;
    context.block.InsertAnnotation(-1, "annot title Display 0.5 0.95", "Title");
    // The sheet works through &context, so the context is declared before it and outlives it.
    CAnnotationPrSh sheet(&context);
    bool closed = false;
    sheet.on_closed = [&closed] { closed = true; };
    ASSERT_TRUE(sheet.Create());
    // Lets queued window work finish before the page in front is checked.
    QApplication::processEvents();
    EXPECT_EQ(sheet.IsActivePage(CAnnotationPrSh::kHistory), 1);
    EXPECT_EQ(sheet.IsActivePage(6), 0);
    qx::CListCtrl& list = sheet.GetHistoryPage().List(CAnnotationHistPage::kList);
    ASSERT_EQ(list.GetItemCount(), 1);
    // The text is fetched through the list's callback by row and column; column 1 gives the
    // annotation's text.
    EXPECT_EQ(list.on_get_text(0, 1), "Title");
    // The two columns share the list's width: no sideways scrolling.
    ASSERT_EQ(list.GetColumnCount(), 2);
    // Guards the two width checks below, which a list without any width would pass as 0 == 0.
    ASSERT_GT(list.GetClientSize().cx, 100);
    EXPECT_EQ(list.GetColumnWidth(0), list.GetClientSize().cx / 2);
    EXPECT_EQ(list.GetColumnWidth(1), list.GetClientSize().cx / 2);

    ASSERT_TRUE(sheet.SetActivePage(5));  // the Text page
    QApplication::processEvents();
    EXPECT_EQ(sheet.IsActivePage(CAnnotationPrSh::kText), 1);
    EXPECT_EQ(sheet.IsActivePage(CAnnotationPrSh::kHistory), 0);
    // Taken after the page change has been processed, so that the comparison below is about the
    // click.
    const int repaints = context.repaints;
    sheet.GetTextPage().UserClick(CAnnotTextPage::kApply);
    ASSERT_EQ(context.block.GetNumberOfAnnotations(), 2);
    EXPECT_EQ(context.block.GetAnnotation(1)->GetCommand().rfind("annot text Display 0.5 0.5", 0), 0u);
    EXPECT_EQ(sheet.GetTextPage().GetDlgItemText(CAnnotTextPage::kPreview),
              context.block.GetAnnotation(1)->GetCommand());
    // The history page is behind the Text page at this point, yet its list already counts the new
    // annotation.
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(context.modified, 1);
    // One more repaint is enough; the exact number is left open.
    EXPECT_GT(context.repaints, repaints) << "the spectrum shows the new text";

    ASSERT_TRUE(sheet.SetActivePage(2));  // the Components page
    QApplication::processEvents();
    ASSERT_EQ(sheet.IsActivePage(CAnnotationPrSh::kComponents), 1);
    sheet.GetComponentsPage().UserClick(CAnnotCompsPage::kApply);
    // The components page adds to the same block as the Text page, so its table comes third, at
    // index 2.
    ASSERT_EQ(context.block.GetNumberOfAnnotations(), 3);
    EXPECT_EQ(context.block.GetAnnotation(2)->GetCommand().rfind("annot comps", 0), 0u);
    EXPECT_EQ(sheet.GetComponentsPage().GetDlgItemText(CAnnotCompsPage::kPreview),
              context.block.GetAnnotation(2)->GetCommand());

    sheet.OnClose();  // what the close box and Escape call
    // Run before `closed` is read, in case the notice comes through the event queue.
    QApplication::processEvents();
    EXPECT_TRUE(closed);
}

}  // namespace

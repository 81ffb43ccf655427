// The report preview of Copy on real widgets: rows stay on one line and the
// columns of the tab-separated tables line up; a PNG goes to
// <build>/tests/report_spec/ for a person to look at.
#include "../platform_qt/QtTestDesktop.h"

#include "platform/qt/QtDialogHost.h"
#include "reports/ReportClipBoardSelection.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <string>

#include <gtest/gtest.h>

// Drives the report preview dialog on Qt widgets: the text is set before Create, the edit widget
// is fetched through the dialog's host, and events are processed so that the layout is settled
// before anything is measured. One test compares the horizontal position of fields across rows,
// the other checks selection, clipboard and scroll position after OnCopyAll. The desktop scope
// comes first in both, because the dialogs need it until they are destroyed.
TEST(ClipBoardPreview, RowsStayWholeAndColumnsLineUp)
{
    test::CQtTestDesktopScope desktop;
    CReportClipBoardSelection dialog;
    dialog.m_text = "Report Copied on: Tuesday, December 15, 2026, 15:06:22\r\n/data/SiO2-on-Si.vms\t\r\n\r\n"
                    "Etch Time\tName\tPosition\tFWHM\tLibrary RSF\tArea / (T*MFP)\t%At Conc\t% St.Dev.\tStart\tEnd\r\n"
                    "0\tO 1s\t533.0000\t2.57112\t2.93\t22571.2\t21.46\t\t541\t526\r\n"
                    "\tSi 2p oxide\t100.0000\t2.17615\t0.817\t3943.3\t13.44\t\t108\t95\r\n";
    ASSERT_TRUE(dialog.Create());
    auto* host = dynamic_cast<qx::qt::CQtDialogHost*>(dialog.Host());
    ASSERT_TRUE(host);
    auto* edit = qobject_cast<QPlainTextEdit*>(host->ControlWidget(CReportClipBoardSelection::kText));
    ASSERT_TRUE(edit);
    test::QtWindowOf(dialog)->show();
    QApplication::processEvents();
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);

    // The left edge of field `k` of line `line`.
    const auto field_x = [edit](int line, int k) {
        const QTextBlock block = edit->document()->findBlockByNumber(line);
        int at = 0;
        // Each pass moves just past the next tab. In the header line, k = 1 gives 10, the N of
        // Name, and k = 2 gives 15, the P of Position.
        for (int i = 0; i < k; ++i)
            at = static_cast<int>(block.text().indexOf(QLatin1Char('\t'), at)) + 1;
        QTextCursor cursor(block);
        // Field offsets count from the start of the line, while cursor positions count from the
        // start of the document, so the block's own position is added.
        cursor.setPosition(block.position() + at);
        return edit->cursorRect(cursor).left();
    };
    for (int k = 1; k < 10; ++k) {
        EXPECT_EQ(field_x(4, k), field_x(3, k)) << "column " << k;
        EXPECT_EQ(field_x(5, k), field_x(3, k)) << "column " << k;
        EXPECT_GT(field_x(3, k), field_x(3, k - 1)) << "column " << k;
    }
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/report_spec");
    QDir().mkpath(dir);
    test::QtWindowOf(dialog)->grab().save(dir + QStringLiteral("/clipboard_preview.png"));
    dialog.DestroyWindow();
}

// "Copy All to Clipboard" leaves the whole text selected, as it copies it,
// and the view where it was.
TEST(ClipBoardPreview, CopyAllSelectsTheWholeText)
{
    test::CQtTestDesktopScope desktop;
    CReportClipBoardSelection dialog;
    for (int i = 0; i < 200; ++i)
        dialog.m_text += "line " + std::to_string(i) + "\t1.5\t\r\n";
    ASSERT_TRUE(dialog.Create());
    auto* host = dynamic_cast<qx::qt::CQtDialogHost*>(dialog.Host());
    ASSERT_TRUE(host);
    auto* edit = qobject_cast<QPlainTextEdit*>(host->ControlWidget(CReportClipBoardSelection::kText));
    ASSERT_TRUE(edit);
    test::QtWindowOf(dialog)->show();
    QApplication::processEvents();
    // Read before the copy, since selecting text by moving a cursor could scroll the view to its
    // end.
    const int top = edit->verticalScrollBar()->value();
    dialog.OnCopyAll();
    QApplication::processEvents();
    EXPECT_EQ(edit->textCursor().selectionStart(), 0);
    // characterCount includes the paragraph separator that ends every QTextDocument, so the last
    // position a cursor can reach is one less.
    EXPECT_EQ(edit->textCursor().selectionEnd(), edit->document()->characterCount() - 1);
    EXPECT_EQ(edit->verticalScrollBar()->value(), top);
    // Qt separates paragraphs in selectedText with U+2029, while the clipboard text has line
    // feeds; without the replacement the two would differ at every line end.
    EXPECT_EQ(QApplication::clipboard()->text(), edit->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("line 0\t1.5")));
    dialog.DestroyWindow();
}

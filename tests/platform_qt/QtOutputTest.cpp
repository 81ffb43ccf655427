// Drawing on every output: lines keep their logical widths and dashes in PDF
// files, views render at the screen's pixel ratio, invalidated rectangles
// repaint alone, and drag outlines live on an overlay.
#include "platform/DrawContext.h"
#include "platform/Printing.h"
#include "platform/View.h"
#include "platform/qt/QtViewHost.h"
#include "platform/qt/QtViewWidget.h"

#include "QtHostedView.h"
#include "QtTestDesktop.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The page's content streams, inflated.
QByteArray PdfContent(const QByteArray& pdf)
{
    QByteArray content;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream", at)) >= 0) {
        qsizetype begin = at + 6;
        if (begin < pdf.size() && pdf[begin] == '\r')
            ++begin;
        if (begin < pdf.size() && pdf[begin] == '\n')
            ++begin;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        const QByteArray raw = pdf.mid(begin, end - begin);
        // zlib data: qUncompress wants the expected size in front.
        QByteArray sized(4, '\0');
        const quint32 guess = 1u << 24;
        sized[0] = char(guess >> 24), sized[1] = char(guess >> 16), sized[2] = char(guess >> 8), sized[3] = char(guess);
        const QByteArray inflated = qUncompress(sized + raw);
        content += inflated.isEmpty() ? raw : inflated;
        content += '\n';
        at = end + 9;
    }
    return content;
}

// A trace with a width-0 pen and a dotted marker, in 0.1 mm.
class CTracePage : public qx::IPrintable {
public:
    bool OnPreparePrinting(qx::CPrintInfo& info) override
    {
        info.max_page = 1;
        return true;
    }
    void OnPrepareDC(qx::CDrawContext& dc, qx::CPrintInfo*) override { dc.SetMapMode(qx::MapMode::LoMetric); }
    void OnPrint(qx::CDrawContext& dc, qx::CPrintInfo&) override
    {
        dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 0, qx::RGB(0, 0, 200)});
        dc.MoveTo(100, -500);
        dc.LineTo(1500, -700);
        dc.SelectPen(qx::Pen{qx::PenStyle::Dot, 0, qx::RGB(200, 0, 0)});
        dc.MoveTo(100, -900);
        dc.LineTo(1500, -900);
    }
};

TEST(QtOutput, PdfTracesHaveQuarterPointLinesAndScreenLengthDots)
{
    test::CQtTestDesktopScope desktop;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("trace.pdf");
    CTracePage page;
    ASSERT_EQ(qx::Desktop().Print(page, qx::PrintRequest{false, true, path.toStdString(), "", ""}), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = PdfContent(file.readAll());
    // The page's scale from Qt's device units to points: "a 0 0 d e f cm".
    const QRegularExpression cm(QStringLiteral("([-0-9.]+) 0 0 ([-0-9.]+) [-0-9.]+ [-0-9.]+ cm"));
    const auto cm_match = cm.match(QString::fromLatin1(content));
    ASSERT_TRUE(cm_match.hasMatch()) << content.left(400).toStdString();
    const double scale = std::fabs(cm_match.captured(1).toDouble());
    std::vector<double> widths;
    const QRegularExpression w(QStringLiteral("(?:^|\\s)([0-9.]+) w(?=\\s)"));
    for (auto it = w.globalMatch(QString::fromLatin1(content)); it.hasNext();)
        widths.push_back(it.next().captured(1).toDouble() * scale);
    ASSERT_FALSE(widths.empty());
    for (double points : widths)
        EXPECT_NEAR(points, 0.25, 0.01) << "line width in points";
    // The dots: three screen pixels (2.25 pt) on, as on the screen, not three printer dots.
    const QRegularExpression dash(QStringLiteral("\\[([0-9. ]+)\\]\\s*[0-9.]+\\s+d"));
    const auto dash_match = dash.match(QString::fromLatin1(content));
    ASSERT_TRUE(dash_match.hasMatch());
    const double on = dash_match.captured(1).split(' ', Qt::SkipEmptyParts).front().toDouble() * scale;
    EXPECT_NEAR(on, 3 * 0.75, 0.05) << "the first dash of the dot pattern in points";
}

// A document with nothing to print: no pages at all, or a first page that
// stops the job as it is prepared.
class CEmptyDocument : public qx::IPrintable {
public:
    explicit CEmptyDocument(bool stop_on_first) : stop_on_first(stop_on_first) {}
    bool OnPreparePrinting(qx::CPrintInfo& info) override
    {
        info.max_page = stop_on_first ? 1 : 0;
        return true;
    }
    void OnPrepareDC(qx::CDrawContext&, qx::CPrintInfo* info) override
    {
        if (info != nullptr)
            info->continue_printing = false;
    }
    void OnPrint(qx::CDrawContext&, qx::CPrintInfo&) override {}
    bool stop_on_first;
};

// A PDF of no pages writes nothing: the folder holds the earlier file as it
// was and no temporary file.
TEST(QtOutput, PdfWithNoPagesLeavesTheFolderAsItWas)
{
    test::CQtTestDesktopScope desktop;
    for (const bool stop_on_first : {false, true}) {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("report.pdf");
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier report");
        }
        CEmptyDocument document(stop_on_first);
        EXPECT_LE(qx::Desktop().Print(document, qx::PrintRequest{false, true, path.toStdString(), "", ""}), 0)
            << stop_on_first;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "report.pdf")
            << stop_on_first;
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("earlier report")) << stop_on_first;
    }
}

}  // namespace

namespace {

// A view that fills what it is asked to paint with a new grey each time,
// draws a one-pixel black line along y = 20 and remembers its clip boxes.
class CPaintCountView : public qx::CView {
public:
    void OnDraw(qx::CDrawContext& dc) override
    {
        caps = dc.Caps();
        clips.push_back(dc.GetClipBox());
        const int grey = 250 - 10 * (++paints % 20);
        dc.FillSolidRect(dc.GetClipBox(), qx::RGB(grey, grey, grey));
        dc.SelectPen(qx::Pen{qx::PenStyle::Solid, 0, qx::RGB(0, 0, 0)});
        dc.MoveTo(0, 20);
        dc.LineTo(200, 20);
    }
    qx::DeviceCaps caps;
    std::vector<qx::CRect> clips;
    int paints = 0;
};

// A view in a plain top-level widget.
struct HostedView : test::CHostedView<CPaintCountView> {
    HostedView() : widget(dynamic_cast<qx::qt::CQtViewWidget*>(host->Widget())) {}
    qx::qt::CQtViewWidget* widget;
};

// Run again with QT_SCALE_FACTOR=2 when the screen is not at scale 2 already.
TEST(QtOutput, AtScaleTwoTheViewImageHasTwiceThePixels)
{
    if (qApp->devicePixelRatio() < 1.5) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=QtOutput.AtScaleTwoTheViewImageHasTwiceThePixels")});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        return;
    }
    test::CQtTestDesktopScope desktop;
    HostedView hosted;
    ASSERT_TRUE(hosted.widget);
    hosted.widget->Render();
    const QImage& image = hosted.widget->Buffer();
    EXPECT_EQ(image.width(), 2 * hosted.widget->viewport()->width());
    EXPECT_EQ(image.height(), 2 * hosted.widget->viewport()->height());
    EXPECT_DOUBLE_EQ(hosted.view.caps.pixel_ratio, 2.0);
    EXPECT_EQ(hosted.view.GetClientSize(), qx::CSize(200, 100)) << "the view keeps its own pixels";
    // A width-0 line is one view pixel wide, as printing scales it: the two
    // physical rows of view row 20, fully black, and no more.
    EXPECT_EQ(image.pixelColor(100, 40), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(100, 41), QColor(0, 0, 0));
    EXPECT_NE(image.pixelColor(100, 39), QColor(0, 0, 0));
    EXPECT_NE(image.pixelColor(100, 42), QColor(0, 0, 0));
}

TEST(QtOutput, AShrunkViewRendersOnItsOldPixelsUnlessACopyHoldsThem)
{
    test::CQtTestDesktopScope desktop;
    HostedView hosted;
    hosted.widget->Render();
    const QImage kept = hosted.widget->Buffer();  // shares the picture
    const QImage snapshot = kept.copy();
    hosted.widget->setGeometry(QRect(0, 0, 180, 90));
    hosted.widget->Render();
    EXPECT_EQ(kept, snapshot) << "a copy of the old picture is never drawn over";
    const QImage& smaller = hosted.widget->Buffer();
    const double r = smaller.devicePixelRatio();
    EXPECT_EQ(smaller.width(), int(std::ceil(hosted.widget->viewport()->width() * r)));
    EXPECT_EQ(smaller.pixelColor(int(100 * r), int(20 * r)), QColor(0, 0, 0)) << "the view drawn at the new size";
    const uchar* pixels = smaller.constBits();

    hosted.widget->setGeometry(QRect(0, 0, 170, 80));
    hosted.widget->Render();
    const QImage& reused = hosted.widget->Buffer();
    EXPECT_EQ(reused.constBits(), pixels) << "no copy holds them: the pixels serve the new size";
    EXPECT_EQ(reused.height(), int(std::ceil(hosted.widget->viewport()->height() * r)));
    EXPECT_EQ(reused.pixelColor(int(100 * r), int(20 * r)), QColor(0, 0, 0));
    EXPECT_NE(reused.pixelColor(int(100 * r), int(40 * r)), QColor(0, 0, 0));

    hosted.widget->setGeometry(QRect(0, 0, 260, 140));
    hosted.widget->Render();
    EXPECT_EQ(hosted.widget->Buffer().width(), int(std::ceil(hosted.widget->viewport()->width() * r)))
        << "a larger view gets larger pixels";
    EXPECT_EQ(hosted.widget->Buffer().pixelColor(int(100 * r), int(20 * r)), QColor(0, 0, 0));
}

TEST(QtOutput, AnInvalidatedRectangleRepaintsAloneWithItsClip)
{
    test::CQtTestDesktopScope desktop;
    HostedView hosted;
    hosted.widget->Render();
    const QImage before = hosted.widget->Buffer().copy();
    hosted.view.clips.clear();
    hosted.view.InvalidateRect(qx::CRect(50, 40, 90, 70));
    hosted.widget->Render();
    ASSERT_EQ(hosted.view.clips.size(), 1u);
    EXPECT_EQ(hosted.view.clips[0], qx::CRect(50, 40, 90, 70));
    const QImage& after = hosted.widget->Buffer();
    const double r = after.devicePixelRatio();
    auto at = [r](const QImage& image, int x, int y) { return image.pixelColor(int(x * r), int(y * r)); };
    EXPECT_NE(at(after, 60, 50), at(before, 60, 50)) << "inside: painted again";
    EXPECT_EQ(at(after, 10, 50), at(before, 10, 50)) << "outside: untouched";
    EXPECT_EQ(at(after, 60, 20), QColor(0, 0, 0)) << "the line outside the clip stays";
    EXPECT_EQ(at(after, 60, 30), at(before, 60, 30));
}

// A command that measures on a client context and invalidates costs one
// paint, not two; what a context draws over a current picture stays, and
// over an invalidated part the next paint draws the view afresh.
TEST(QtOutput, AClientContextPaintsNothingAndDrawsOnThePictureAsItStands)
{
    test::CQtTestDesktopScope desktop;
    HostedView hosted;
    hosted.widget->Render();
    ASSERT_EQ(hosted.view.paints, 1);
    hosted.view.Invalidate();
    {
        auto dc = hosted.view.GetClientDC();
        ASSERT_TRUE(dc);
        EXPECT_EQ(dc->LPtoDP(qx::CPoint(30, 40)), qx::CPoint(30, 40));
    }
    EXPECT_EQ(hosted.view.paints, 1) << "opening a context paints nothing";
    hosted.widget->Render();
    EXPECT_EQ(hosted.view.paints, 2);

    const double r = hosted.widget->Buffer().devicePixelRatio();
    auto at = [&](int x, int y) { return hosted.widget->Buffer().pixelColor(int(x * r), int(y * r)); };
    const QColor grey = at(130, 70);
    {
        auto dc = hosted.view.GetClientDC();
        dc->FillSolidRect(qx::CRect(120, 60, 140, 80), qx::RGB(255, 0, 0));
    }
    hosted.widget->Render();
    EXPECT_EQ(hosted.view.paints, 2);
    EXPECT_EQ(at(130, 70), QColor(255, 0, 0)) << "drawn on a current picture: it stays";

    hosted.view.InvalidateRect(qx::CRect(100, 50, 150, 90));
    {
        auto dc = hosted.view.GetClientDC();
        dc->FillSolidRect(qx::CRect(120, 60, 140, 80), qx::RGB(0, 0, 255));
    }
    hosted.widget->Render();
    EXPECT_EQ(hosted.view.paints, 3);
    EXPECT_NE(at(130, 70), QColor(0, 0, 255)) << "drawn over an invalidated part: painted afresh";
    EXPECT_NE(at(130, 70), QColor(255, 0, 0));
    EXPECT_NE(at(130, 70), grey) << "in the grey of the third paint";
}

TEST(QtOutput, DragOutlinesOnTheOverlayLeaveThePictureExactly)
{
    test::CQtTestDesktopScope desktop;
    HostedView hosted;
    hosted.widget->Render();
    const QImage shown = hosted.widget->viewport()->grab().toImage();
    for (int x = 10; x < 60; x += 7) {
        auto dc = hosted.view.GetOverlayDC();
        ASSERT_TRUE(dc);
        dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 0, qx::RGB(0, 0, 0)});
        dc->SelectBrush(qx::kNullBrush);
        dc->Rectangle(qx::CRect(x, 10, x + 80, 60));
    }
    ASSERT_EQ(hosted.host->Overlay().Figures().size(), 1u) << "each overlay context replaces the outline";
    EXPECT_NE(hosted.widget->viewport()->grab().toImage(), shown);
    EXPECT_EQ(hosted.view.clips.size(), 1u) << "moving the outline does not repaint the view";
    hosted.view.ClearOverlay();
    EXPECT_EQ(hosted.widget->viewport()->grab().toImage(), shown);
}

}  // namespace

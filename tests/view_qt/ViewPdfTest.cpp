// The spectrum view printed through the Qt backend into PDF files: the pages,
// their header and footnote text (read back with pdftotext), and a print into
// a folder that cannot be written. With QUORXPS_VIEW_PDF_PNG=<folder> the
// pages are also rendered there with pdftoppm for a look.
#include "../view/ViewTestSupport.h"
#include "support/TestEnvironment.h"

#include "app/QuorXPSApp.h"
#include "platform/qt/QtDesktop.h"
#include "vamas/VamasFile.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using view_test::HostedView;

// The Qt desktop with message boxes recorded instead of shown.
class CRecordingQtDesktop : public qx::qt::CQtDesktop {
public:
    qx::MsgAnswer MessageBox(const std::string& text, const std::string&, qx::MsgButtons, qx::MsgIcon) override
    {
        messages.push_back(text);
        return qx::MsgAnswer::Ok;
    }
    std::vector<std::string> messages;
};

struct DesktopInstalled {
    DesktopInstalled() { qx::SetDesktop(&desktop); }
    ~DesktopInstalled() { test::RestoreEnvironmentDesktop(); }
    CRecordingQtDesktop desktop;
};

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool HaveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

struct PdfFixture {
    PdfFixture() : h(3, {0, 1, 2})
    {
        h.document.file->SetPath("/data/survey.vms");
        h.view.SetPageCount(3);
        app.m_print_footnote = "Sample footnote";
    }
    CQuorXPSApp app;
    DesktopInstalled qt;
    HostedView h;
};

TEST(QuorXPSViewPdf, ThreePagesWithHeaderAndFootnoteText)
{
    if (!HaveTool("pdftotext") || !HaveTool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils is not installed";
    PdfFixture f;
    QTemporaryDir dir;
    const std::string pdf = dir.path().toStdString() + "/survey.pdf";
    ASSERT_TRUE(f.h.view.PrintToPdf(pdf));
    EXPECT_TRUE(f.qt.desktop.messages.empty());
    EXPECT_NE(RunCommand("pdfinfo '" + pdf + "'").find("Pages:           3"), std::string::npos);
    for (int page = 1; page <= 3; ++page) {
        const std::string text =
            RunCommand("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
        EXPECT_NE(text.find("[Page " + std::to_string(page) + " of 3] /data/survey.vms"), std::string::npos) << text;
        EXPECT_NE(text.find("Date printed:"), std::string::npos) << text;
        EXPECT_NE(text.find("Sample footnote"), std::string::npos) << text;
    }
    if (const char* out = std::getenv("QUORXPS_VIEW_PDF_PNG"); out && HaveTool("pdftoppm"))
        RunCommand("pdftoppm -r 60 -png '" + pdf + "' '" + std::string(out) + "/view_page'");
}

// The PDF carries the document's title; the print dialog proposes the
// document's folder and name for printing to a file (its own proposal was
// print.pdf in the working folder). QUORXPS_VIEW_PDF_PNG=<folder> keeps a
// picture of the dialog.
TEST(QuorXPSViewPdf, TheDocumentNamesThePdfAndTheFileProposed)
{
    PdfFixture f;
    QTemporaryDir dir;
    f.h.document.path = dir.path().toStdString() + "/survey.vms";
    if (HaveTool("pdfinfo")) {
        const std::string pdf = dir.path().toStdString() + "/out.pdf";
        ASSERT_TRUE(f.h.view.PrintToPdf(pdf));
        EXPECT_NE(RunCommand("pdfinfo '" + pdf + "'").find("Title:           survey.vms"), std::string::npos);
    }
    QString proposed;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            proposed = file->text();
        if (const char* out = std::getenv("QUORXPS_VIEW_PDF_PNG"))
            dialog->grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/print_dialog.png"));
        dialog->reject();
    });
    poll.start(50);
    EXPECT_EQ(f.h.view.PrintView(false), -1) << "cancelled";
    EXPECT_TRUE(seen);
    EXPECT_EQ(proposed, dir.path() + QStringLiteral("/survey.pdf"));
}

TEST(QuorXPSViewPdf, AFolderThatCannotBeWrittenGivesAMessageAndKeepsWhatIsThere)
{
    PdfFixture f;
    QTemporaryDir dir;
    // A directory in the place of the file: nothing may replace it.
    const std::string blocked = dir.path().toStdString() + "/blocked.pdf";
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(blocked)));
    EXPECT_FALSE(f.h.view.PrintToPdf(blocked));
    EXPECT_FALSE(f.h.view.PrintToPdf(dir.path().toStdString() + "/no/such/folder/out.pdf"));
    ASSERT_EQ(f.qt.desktop.messages.size(), 2u);
    EXPECT_EQ(f.qt.desktop.messages[0].rfind("Could not write the PDF file\n" + blocked, 0), 0u);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(blocked)).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0) << "no temporary file is left behind";
    // The window layout is back after the failed jobs.
    EXPECT_EQ(f.h.view.m_print_direct, 0);
}

}  // namespace

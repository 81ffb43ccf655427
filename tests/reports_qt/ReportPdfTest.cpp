// The quantification report printed through the Qt backend into a PDF file,
// read back with pdftotext. With QUORXPS_REPORT_PDF_PNG=<folder> the pages
// are also rendered there with pdftoppm for a look.
#include "../reports/ReportViewFixture.h"
#include "support/TestEnvironment.h"

#include "platform/DesktopServices.h"
#include "platform/Document.h"
#include "reports/QReportView.h"
#include "platform/Printing.h"
#include "platform/StringUtil.h"
#include "platform/qt/QtDesktop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prints report views through the Qt desktop into PDF files in a temporary folder and searches the
// text that pdftotext extracts for expected words. RunCommand returns a command's standard output,
// or an empty string when the pipe cannot be opened, and HaveTool lets a test skip itself when the
// tool is missing. Each test installs its own CQtDesktop, keeps views and hosts in an inner block,
// and puts the environment's desktop back after that block, while the local desktop still exists.
std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        // The buffer is not null-terminated, so exactly the n bytes read are appended; a count of
        // 0 means end of output or a read error.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool HaveTool(const char* tool)
{
    // The shell's command -v exits with 0 when it finds the tool; its output is discarded because
    // only the status counts.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TEST(ReportPdf, RegionsAndComponentsReportsPrintTheirRows)
{
    // The skip comes before the desktop is replaced, so there is nothing to restore on this path.
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    qx::qt::CQtDesktop desktop;
    qx::SetDesktop(&desktop);
    {
        report_view_test::ExampleReport example;
        // Changes the path the report prints, after the file has been read from its real place;
        // the regions case looks for this text.
        example.file.SetPath("/data/SiO2-on-Si.vms");
        QTemporaryDir dir;
        struct Case {
            int kind;
            const char* name;
            std::vector<std::string> expected;
        };
        const Case cases[] = {
            {CFullReportView::KIND_REGIONS, "regions", {"/data/SiO2-on-Si.vms", "% Conc.", "C 1s", "26.07", "O 1s", "39.72", "Si 2p", "34.2"}},
            {CFullReportView::KIND_COMPONENTS, "components", {"Line Shape", "C-C", "O 1s SiO2", "Si 2p3/2"}},
        };
        for (const Case& c : cases) {
            CFullReportView view(c.kind);
            // No document is attached to this view, so the update is sent by hand before printing.
            view.OnUpdate(nullptr, 0);
            const std::string pdf = dir.path().toStdString() + "/" + c.name + ".pdf";
            qx::PrintRequest request;
            request.pdf_path = pdf;
            // Print returns the number of pages, so each of these reports must fit on one.
            ASSERT_EQ(qx::Desktop().Print(view, request), 1) << c.name;
            // The final dash sends the text to standard output, where RunCommand collects it.
            const std::string text = RunCommand("pdftotext -layout '" + pdf + "' -");
            for (const std::string& word : c.expected)
                EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
            if (const char* out = std::getenv("QUORXPS_REPORT_PDF_PNG"); out && HaveTool("pdftoppm"))
                RunCommand("pdftoppm -r 60 -png '" + pdf + "' '" + std::string(out) + "/" + c.name + "'");
        }
    }
    test::RestoreEnvironmentDesktop();
}

TEST(ReportPdf, CustomReportPrintsPagesOfItsColumns)
{
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    qx::qt::CQtDesktop desktop;
    qx::SetDesktop(&desktop);
    {
        report_view_test::ExampleReport example;
        example.file.SetPath("/data/SiO2-on-Si.vms");
        example.file.SetReportSpec({"Carbon", "Oxygen"}, {"C 1s", "O 1s"});
        example.file.SetReportMode(0);
        // Five columns for two names: the etch time, one CPSeV column for each name, then one %
        // column for each name.
        std::vector<CDoubleArray> table(5);
        // The last row, r = 149, holds 30 * 149 = 4470 and 1000 + 149 = 1149. Both are searched
        // for below, which shows that printing reached the end of the table.
        for (int r = 0; r < 150; ++r) {
            table[0].GetArray().push_back(30.0 * r);
            table[1].GetArray().push_back(1000.0 + r);
            table[2].GetArray().push_back(2000.0 + r);
            table[3].GetArray().push_back(33.25);
            table[4].GetArray().push_back(66.75);
        }
        example.file.SetReportValues(table);
        CQReportView::SetHost(&example.host);
        qx::CDocument document;
        CQReportView view;
        document.AddView(&view);
        view.OnUpdate(nullptr, 0);
        QTemporaryDir dir;
        const std::string pdf = dir.path().toStdString() + "/custom.pdf";
        qx::PrintRequest request;
        request.pdf_path = pdf;
        const int pages = qx::Desktop().Print(view, request);
        // The 150 rows must spill over to a second page; the returned count is then expected in
        // the footer text "Page 1 of n".
        EXPECT_GE(pages, 2);
        const std::string text = RunCommand("pdftotext -layout '" + pdf + "' -");
        for (const std::string& word : {std::string("/data/SiO2-on-Si.vms"), std::string("Etch Time"),
                                        std::string("Carbon CPSeV"), std::string("Oxygen %"), std::string("1149"),
                                        std::string("4470"), qx::Format("Page 1 of %d", pages)})
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text.substr(0, 2000);
        if (const char* out = std::getenv("QUORXPS_REPORT_PDF_PNG"); out && HaveTool("pdftoppm"))
            RunCommand("pdftoppm -r 60 -png '" + pdf + "' '" + std::string(out) + "/custom'");
        // The view and the host are locals of this block, so the document and the static host
        // pointer let go of them before they are destroyed.
        document.RemoveView(&view);
        CQReportView::SetHost(nullptr);
    }
    test::RestoreEnvironmentDesktop();
}

// Batch processing, RPT reports and the command server through the shell on
// the headless desktop: documents opened and marked by a leave-open batch,
// a report over the documents with a selection, and server commands that
// open, copy and process real documents.
#include "app/QuorXPSApp.h"
#include "app/shell/MainFrame.h"
#include "app/shell/QuorXPSDoc.h"
#include "app/shell/QuorXPSShell.h"
#include "platform/FrameWnd.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "reports/ReportClipBoardSelection.h"
#include "rpt/RptOpenDocuments.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class BatchShell : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDesktop(&m_desktop); }
    void TearDown() override
    {
        m_shell.reset();
        qx::SetDesktop(nullptr);
    }
    bool Start()
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        return m_shell->InitInstance(options);
    }
    std::string CopyExample(const std::string& name, bool bare)
    {
        const std::string path = m_dir.Path(name);
        std::unique_ptr<CVamasFile> file =
            CVamasFile::Open(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", false);
        EXPECT_TRUE(file);
        if (bare)
            for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
                file->GetBlock(b)->SetNumberOfRegions(0);
                file->GetBlock(b)->SetNumberOfComponents(0);
            }
        EXPECT_TRUE(file->Write(path));
        return path;
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }
    static CQuorXPSView* SpectrumView(CQuorXPSDoc& doc)
    {
        for (qx::CView* view : doc.GetViews())
            if (auto* spectrum = dynamic_cast<CQuorXPSView*>(view))
                return spectrum;
        return nullptr;
    }
    // The page of `vms` as a tile-format file at `tff`; the document closes again.
    bool WriteTileFormat(const std::string& vms, const std::string& tff)
    {
        CQuorXPSDoc* doc = m_shell->OpenVamasDocument(vms);
        CQuorXPSView* view = doc ? SpectrumView(*doc) : nullptr;
        const bool ok = view != nullptr && view->WriteTileFormatFile(tff);
        if (doc)
            Main().CloseDocument(doc);
        return ok;
    }
    std::vector<qx::DesktopCall> CallsOf(const std::string& kind) const
    {
        std::vector<qx::DesktopCall> calls;
        for (const qx::DesktopCall& call : m_desktop.Calls())
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }
    std::vector<qx::DesktopCall> PrintJobs() const { return CallsOf("Print"); }
    // The paths of the pictures drawn.
    std::vector<std::string> Pictures() const
    {
        std::vector<std::string> paths;
        for (const qx::DesktopCall& call : CallsOf("Picture"))
            paths.push_back(call.text);
        return paths;
    }

    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
};

TEST_F(BatchShell, LeaveOpenBatchMarksDocumentsAndShowsTheReport)
{
    ASSERT_TRUE(Start());
    const std::string templ = CopyExample("template.vms", false);
    std::ofstream(m_dir.Path("template.rpt")) << "vf;vmsfile\nvb0;sampleid\n";
    fs::create_directory(m_dir.Path("run"));
    const std::vector<std::string> targets = {CopyExample("run/a.vms", true), CopyExample("run/b.vms", true),
                                              m_dir.Path("run/missing.vms")};
    const std::size_t before = m_shell->GetVamasDocuments().size();

    // Declined: nothing happens.
    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    EXPECT_FALSE(Main().RunBatch(templ, targets, true, false));
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), before);

    std::string shown;
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    m_desktop.QueueDialog([](qx::CDialogDriver&) {});  // the stop dialog, left to close itself
    m_desktop.QueueDialog([&shown](qx::CDialogDriver& d) {
        shown = d.Text(CReportClipBoardSelection::kText);
        d.Close();
    });
    EXPECT_TRUE(Main().RunBatch(templ, targets, true, false));
    const std::vector<std::string> messages = m_desktop.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("You are about to process 3 files\n with the extension: 'vms'"), std::string::npos);

    // Every target is opened; the unreadable one shows its error and keeps
    // its mark, the others are re-marked when their report row is made.
    ASSERT_EQ(m_shell->GetVamasDocuments().size(), before + 3);
    std::vector<std::string> marks;
    for (std::size_t d = before; d < before + 3; ++d) {
        CQuorXPSDoc* doc = m_shell->GetVamasDocuments()[d];
        marks.push_back(doc->GetBatchMark());
        if (doc->GetVamasFile() != nullptr)
            EXPECT_GT(doc->GetVamasFile()->GetBlock(0)->GetNumberOfRegions(), 0);
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"Done", "Done", "BATCH PROCESS DOC"}));
    const std::size_t row_a = shown.find("a.vms\t");
    ASSERT_NE(row_a, std::string::npos) << shown;
    EXPECT_GT(shown.find("b.vms\t"), row_a) << shown;
    EXPECT_NE(shown.find(m_dir.Path("run/missing.vms") + "\tFailed\tcannot be read"), std::string::npos) << shown;

    // The RPT report over the documents with a selected block: each
    // reported document is re-marked "Done".
    IOpenBrowsers* browsers = m_app.GetOpenBrowsers();
    ASSERT_NE(browsers, nullptr);
    for (int b = 0; b < browsers->BrowserCount(); ++b)
        browsers->AddToSelection(b, {0});
    std::string report;
    ASSERT_TRUE(rpt::GenerateRptReport(*browsers, m_dir.Path("template.rpt"), {}, report));
    EXPECT_NE(report.find("a.vms\t"), std::string::npos) << report;
    for (CQuorXPSDoc* doc : m_shell->GetVamasDocuments()) {
        if (doc->GetVamasFile()) {
            EXPECT_TRUE(doc->IsBatchMark("Done"));
        }
    }
}

TEST_F(BatchShell, CloseFilesBatchPrintsAndWritesPicturesWithoutQuestions)
{
    ASSERT_TRUE(Start());
    const std::string templ = CopyExample("template.vms", false);
    fs::create_directory(m_dir.Path("run"));
    // Byte copies: the example names no source-analyser angle.
    std::vector<std::string> targets;
    for (const char* name : {"run/a.vms", "run/b.vms"}) {
        targets.push_back(m_dir.Path(name));
        fs::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", targets.back());
    }
    const std::size_t before = m_shell->GetVamasDocuments().size();
    m_app.m_batch_print = true;
    m_app.m_batch_save_emf = true;

    // With a default angle set the reader would ask about the targets, but
    // a batch never stops for that question.
    CVamasExp::ResetSourceAnalyserAnglePrompt();
    m_app.m_default_source_analyser_angle = 45.0;
    // Without a tile-format companion nothing is printed or drawn.
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_TRUE(Main().RunBatch(templ, targets, false, false));
    for (const std::string& message : m_desktop.Messages())
        EXPECT_EQ(message.find("SourceAnalyserAngle"), std::string::npos) << message;
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_TRUE(Pictures().empty());

    ASSERT_TRUE(WriteTileFormat(templ, m_dir.Path("template.tff")));
    m_desktop.Clear();
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_TRUE(Main().RunBatch(templ, targets, false, false));

    // One direct print job and one picture per page for every target, next
    // to it; the documents are closed again.
    const std::vector<qx::DesktopCall> jobs = PrintJobs();
    ASSERT_EQ(jobs.size(), targets.size());
    for (const qx::DesktopCall& job : jobs) {
        EXPECT_EQ(job.b, 1) << "print dialog shown";
        EXPECT_GT(job.a, 0);
    }
    const std::vector<std::string> pictures = Pictures();
    for (const std::string& target : targets) {
        const std::string prefix = target + "_Page001-of-";
        EXPECT_EQ(std::count_if(pictures.begin(), pictures.end(),
                                [&prefix](const std::string& p) { return p.rfind(prefix, 0) == 0 && p.size() > 4 && p.substr(p.size() - 4) == ".svg"; }),
                  1)
            << target;
    }
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), before);

    // Switched off: no print job, no new picture.
    m_app.m_batch_print = false;
    m_app.m_batch_save_emf = false;
    m_desktop.Clear();
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_TRUE(Main().RunBatch(templ, targets, false, false));
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_TRUE(Pictures().empty());
}

TEST_F(BatchShell, ServerCommandsOnRealDocuments)
{
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    ::setenv("HOME", m_dir.Path("").c_str(), 1);
    m_app.m_server_port = 5000;  // the headless desktop binds nothing
    ASSERT_TRUE(Start());
    ::setenv("HOME", saved_home.c_str(), 1);
    auto client = m_desktop.ConnectClient();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->Received().size(), 1u);
    const auto ask = [&](const std::string& line) {
        const std::size_t n = client->Received().size();
        client->SendLine(line);
        m_desktop.RunPosted();
        const auto all = client->Received();
        return all.size() == n + 1 ? all[n] : std::string("<no reply>");
    };
    const std::string path = CopyExample("Sample.vms", false);
    EXPECT_EQ(ask("OPEN_VAMASFILE " + path), "OK");
    EXPECT_EQ(ask("SAVE_VAMASFILE " + path), "OK");
    EXPECT_TRUE(fs::exists(m_dir.Path("Sample_copy.vms")));
    EXPECT_EQ(ask("PROC_VAMASFILE iSVD " + path), "OK");
    EXPECT_EQ(ask("PROC_VAMASFILE iSVD " + m_dir.Path("other.vms")), "ERROR FailedToSaveFile PROC_VAMASFILE iSVD " + m_dir.Path("other.vms"));
    EXPECT_EQ(ask("OPEN_VAMASFILE /etc/hostname"), "ERROR PathNotAllowed OPEN_VAMASFILE /etc/hostname");
    // A tile-format file that cannot be read is a failure, not a success.
    EXPECT_EQ(ask("LOAD_TEMPLATE " + path), "OK");
    EXPECT_EQ(ask("APPLY " + CopyExample("target.vms", true)), "OK");
    std::ofstream(m_dir.Path("bad.tff")) << "not a tile format\n";
    EXPECT_EQ(ask("LOAD_TFF " + m_dir.Path("bad.tff")), "OK");
    EXPECT_EQ(ask("DISPLAY"), "ERROR FailedToDisplay DISPLAY");

    // With a page: DISPLAY leaves the document open and minimised (taking
    // the place of the one the failed DISPLAY left); PRINT goes straight to
    // the printer and FPRINT draws a picture, and both close their document
    // again.
    ASSERT_TRUE(WriteTileFormat(path, m_dir.Path("good.tff")));
    EXPECT_EQ(ask("LOAD_TFF " + m_dir.Path("good.tff")), "OK");
    const std::size_t before = m_shell->GetVamasDocuments().size();
    EXPECT_EQ(ask("DISPLAY"), "OK");
    ASSERT_EQ(m_shell->GetVamasDocuments().size(), before);
    CQuorXPSDoc* shown = m_shell->GetVamasDocuments().back();
    ASSERT_NE(shown->GetVamasFile(), nullptr);
    EXPECT_EQ(shown->GetVamasFile()->GetFileName(), m_dir.Path("target.vms"));
    ASSERT_NE(SpectrumView(*shown), nullptr);
    ASSERT_NE(SpectrumView(*shown)->GetParentFrame(), nullptr);
    EXPECT_EQ(SpectrumView(*shown)->GetParentFrame()->GetShowState(), qx::FrameShow::Minimized);

    m_desktop.Clear();
    EXPECT_EQ(ask("PRINT"), "OK");
    ASSERT_EQ(PrintJobs().size(), 1u);
    EXPECT_EQ(PrintJobs().front().b, 1) << "print dialog shown";
    const std::string picture = m_dir.Path("target_page.svg");
    EXPECT_EQ(ask("FPRINT " + picture), "OK");
    EXPECT_EQ(Pictures(), std::vector<std::string>{picture});
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), before);
}

} // namespace

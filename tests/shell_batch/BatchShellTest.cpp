// Batch processing, RPT reports and the command server through the shell on
// the headless desktop: documents opened and marked by a leave-open batch,
// a report over the documents with a selection, and server commands that
// open, copy and process real documents.
#include "app/QuorXPSApp.h"
#include "app/ApplicationLinks.h"
#include "processing/ReadVamasFile.h"
#include "support/TestEnvironment.h"
#include "shell/CommandServerLink.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "platform/FrameWnd.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "reports/ReportClipBoardSelection.h"
#include "rpt/RptOpenDocuments.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasBlock.h"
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
        test::RestoreEnvironmentDesktop();
    }
    // With `parameters`, they are the settings directory's parameter file.
    bool Start(const std::string& parameters = {})
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        if (!parameters.empty()) {
            fs::create_directories(m_dir.Path("install/QuorXPS.DEF"));
            std::ofstream(m_dir.Path("install/QuorXPS.DEF/ParameterFile.txt")) << parameters;
            options.data_directory = m_dir.Path("install");
        }
        return m_shell->InitInstance(options);
    }
    // Sends a line from the client and returns the one reply it drew.
    std::string Ask(qx::CFakeClient& client, const std::string& line)
    {
        const std::size_t n = client.Received().size();
        client.SendLine(line);
        m_desktop.RunPosted();
        const auto all = client.Received();
        return all.size() == n + 1 ? all[n] : std::string("<no reply>");
    }
    std::string CopyExample(const std::string& name, bool bare)
    {
        const std::string path = m_dir.Path(name);
        std::unique_ptr<CVamasFile> file =
            OpenVamasFile(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", false);
        EXPECT_TRUE(file);
        if (bare)
            for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
                file->GetBlock(b)->SetNumberOfRegions(0);
                file->GetBlock(b)->SetNumberOfComponents(0);
            }
        EXPECT_TRUE(file->Write(path));
        return path;
    }
    // A copy, named `name`, of a small file of one block.
    std::string OneBlockCopy(const std::string& name)
    {
        const std::string one = m_dir.Path("one-block.vms");
        if (!fs::exists(one)) {
            std::unique_ptr<CVamasFile> file =
                OpenVamasFile(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", false);
            EXPECT_TRUE(file);
            while (file && file->GetNumberOfBlocks() > 1)
                file->RemoveBlock(file->GetNumberOfBlocks() - 1);
            EXPECT_TRUE(file && file->Write(one));
        }
        fs::copy_file(one, m_dir.Path(name));
        return m_dir.Path(name);
    }
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
        if (doc->GetVamasFile() != nullptr) {
            EXPECT_GT(doc->GetVamasFile()->GetBlock(0)->GetNumberOfRegions(), 0);
        }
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

// Left open, a merged batch shows the merged file in a new document named
// after the folder, modified, and writes it beside the targets.
TEST_F(BatchShell, LeaveOpenMergeShowsTheMergedFileInANewDocument)
{
    ASSERT_TRUE(Start());
    const std::string templ = CopyExample("template.vms", false);
    fs::create_directory(m_dir.Path("run"));
    const std::vector<std::string> targets = {CopyExample("run/a.vms", true), CopyExample("run/b.vms", true)};
    // The targets' row labels go over to the merged file.
    std::unique_ptr<CVamasFile> labelled = OpenVamasFile(targets[0], false);
    ASSERT_TRUE(labelled);
    const int rows = labelled->GetNumberOfBlocks();
    labelled->SetNumberOfRowLabels(0);
    for (int r = 0; r < rows; ++r)
        labelled->AddRowLabel("row " + std::to_string(r + 1));
    ASSERT_TRUE(labelled->Write(targets[0]));
    ASSERT_EQ(OpenVamasFile(targets[0], false)->GetNumberOfRowLabels(), rows);
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    m_desktop.QueueDialog([](qx::CDialogDriver&) {});  // the stop dialog, left to close itself
    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Close(); });
    EXPECT_TRUE(Main().RunBatch(templ, targets, true, true));
    const std::string merged = m_dir.Path("run/run_merged_batch_processed.vms");
    EXPECT_TRUE(fs::exists(merged));
    CQuorXPSDoc* doc = m_shell->GetVamasDocuments().back();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    EXPECT_EQ(doc->GetTitle(), "run_merged_batch_processed");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetVamasFile()->GetFileName(), merged);
    EXPECT_EQ(doc->GetVamasFile()->GetNumberOfBlocks(), 2 * OpenVamasFile(targets[0], false)->GetNumberOfBlocks());
    ASSERT_GE(doc->GetVamasFile()->GetNumberOfRowLabels(), 1);
    EXPECT_EQ(doc->GetVamasFile()->GetRowLabel(0), "row 1");
}

// A merged file that cannot be saved is named in the report with the
// reason, and the file of its name keeps what it held.
TEST_F(BatchShell, AMergedFileThatCannotBeSavedIsInTheReport)
{
    ASSERT_TRUE(Start());
    const std::string templ = CopyExample("template.vms", false);
    fs::create_directory(m_dir.Path("run"));
    const std::vector<std::string> targets = {CopyExample("run/a.vms", true), CopyExample("run/b.vms", true)};
    const std::string merged = m_dir.Path("run/run_merged_batch_processed.vms");
    std::ofstream(merged) << "old";
    fs::permissions(merged, fs::perms::owner_read);
    std::string shown;
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    m_desktop.QueueDialog([](qx::CDialogDriver&) {});  // the stop dialog, left to close itself
    m_desktop.QueueDialog([&shown](qx::CDialogDriver& d) {
        shown = d.Text(CReportClipBoardSelection::kText);
        d.Close();
    });
    EXPECT_TRUE(Main().RunBatch(templ, targets, false, true));
    EXPECT_NE(shown.find(merged + ": not saved: Error writing File: File not saved!"), std::string::npos) << shown;
    EXPECT_EQ(ReadAll(merged), "old");
}

// What the converters of a batch's instrument files tell is shown as it is
// said and kept in the report after the file's row, with their warnings and
// why a conversion failed, each on one line.
TEST_F(BatchShell, WhatConvertersToldIsInTheReport)
{
    ASSERT_TRUE(Start());
    const std::string templ = CopyExample("template.vms", false);
    fs::create_directory(m_dir.Path("run"));
    std::string pairs;
    for (int i = 0; i < 8; ++i)
        pairs += std::to_string(i) + " " + std::to_string(i * i) + "\n";
    pairs.pop_back();  // the last line has no line end
    std::ofstream(m_dir.Path("run/cut.txt")) << pairs;
    std::ofstream(m_dir.Path("run/notes.xyz")) << "some words\n";
    // An Avantage single file stands for its folder and tells why it fails.
    const std::vector<std::string> targets = {m_dir.Path("run/cut.txt"), m_dir.Path("run/notes.xyz"),
                                              m_dir.Path("run/x.ivg")};
    std::string shown;
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    m_desktop.QueueDialog([](qx::CDialogDriver&) {});  // the stop dialog, left to close itself
    m_desktop.QueueDialog([&shown](qx::CDialogDriver& d) {
        shown = d.Text(CReportClipBoardSelection::kText);
        d.Close();
    });
    EXPECT_TRUE(Main().RunBatch(templ, targets, false, false));
    const std::string told = "No .avg file in " + m_dir.Path("run") + " holds spectra, so no VAMAS file was written";
    const std::vector<std::string> messages = m_desktop.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), told), 1);
    // Each file's row, then what its conversion said.
    const struct {
        std::string row;
        std::string note;
    } rows[] = {
        {m_dir.Path("run/cut.txt.vms") + "\tFailed\t",
         "cut.txt: line 8, the last, has no line end: the file may be cut inside its last value"},
        {m_dir.Path("run/notes.xyz") + "\tFailed\t", "notes.xyz: it is not a format this program converts"},
        {m_dir.Path("run/x.ivg") + "\tFailed\t", told},
    };
    std::size_t at = 0;
    for (const auto& r : rows) {
        at = shown.find("\r\n" + r.row, at);
        ASSERT_NE(at, std::string::npos) << r.row << "\n" << shown;
        const std::size_t next = shown.find("\r\n", at + 2);
        ASSERT_NE(next, std::string::npos) << shown;
        const std::string path = r.row.substr(0, r.row.find('\t'));
        EXPECT_EQ(shown.substr(next + 2, shown.find("\r\n", next + 2) - (next + 2)),
                  path + "\tConversion\t" + r.note + "\t")
            << shown;
        at = next;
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
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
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

TEST_F(BatchShell, ServerSettingsFromTheParameterFile)
{
    // Keys written with capitals count, the token among them.
    ASSERT_TRUE(Start("Server Port Number = 6123\nServer Token = Secret-0123456789\nServer Allowed Folder = " +
                      m_dir.Path("") + "\nServer Allow Quit = no\n"));
    auto client = m_desktop.ConnectClient();
    ASSERT_TRUE(client);
    EXPECT_EQ(Ask(*client, "AUTH Secret-0123456789"), "OK");
    EXPECT_EQ(Ask(*client, "QUIT"), "ERROR InvalidCommand QUIT");
    EXPECT_EQ(Ask(*client, "OPEN_VAMASFILE /etc/hostname"), "ERROR PathNotAllowed OPEN_VAMASFILE /etc/hostname");
    client->Close();
    m_desktop.RunPosted();
    client = m_desktop.ConnectClient();
    ASSERT_TRUE(client);
    EXPECT_EQ(Ask(*client, "VERSION"), "ERROR AuthenticationFailed");
    m_shell.reset();

    // Every spelling of the token key asks for the token.
    for (const char* token_line : {"server token=Secret-0123456789", "server  token = Secret-0123456789",
                                   "SERVER\tTOKEN =Secret-0123456789", "  server token    =   Secret-0123456789  "}) {
        ASSERT_TRUE(Start(std::string("server port number=6123\n") + token_line + "\n")) << token_line;
        client = m_desktop.ConnectClient();
        ASSERT_TRUE(client) << token_line;
        EXPECT_EQ(Ask(*client, "VERSION"), "ERROR AuthenticationFailed") << token_line;
        m_shell.reset();
    }
}

TEST_F(BatchShell, ServerRefusedAtStartUp)
{
    const struct {
        std::string parameters;
        const char* message;
    } cases[] = {
        {"server port number = 70000\n", "The command server port 70000 is outside 1 to 65535"},
        {"server port number = 0\n", "The command server port 0 is outside 1 to 65535"},
        {"server port number = 6123\nserver token = short\n", "The command server token is shorter than 16"},
        {"server port number = 4295004097\n", "Line 1 of the parameter file names a command server setting"},
        {"server port number = 36801.9\n", "Line 1 of the parameter file names a command server setting"},
        {"server port number = 36801abc\n", "Line 1 of the parameter file names a command server setting"},
        {"port: server port number = 6123\n", "Line 1 of the parameter file names a command server setting"},
        {"server port number = 6123\nserver token =\n", "Line 2 of the parameter file names a command server setting"},
        {"server port number = 6123\n# server token = Secret-0123456789\n", "Line 2 of the parameter file"},
        {"server port number = 6123\nserver tokn = Secret-0123456789\n",
         "Line 2 of the parameter file begins with \"server\" but is none"},
        {"server port number = 6123\nserver allow quit = maybe\n", "Line 2 of the parameter file names"},
        // A line too long ends the reading: the token after it is not read.
        {"server port number = 6123\n# " + std::string(5000, '-') + "\nserver token = Secret-0123456789\n",
         "Line 2 of the parameter file is longer than 4095 characters"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.parameters.substr(0, 80);
        m_desktop.Clear();
        ASSERT_TRUE(Start(c.parameters)) << shown;
        EXPECT_EQ(m_desktop.ConnectClient(), nullptr) << shown;
        const std::vector<std::string> messages = m_desktop.Messages();
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [&](const std::string& m) { return m.rfind(c.message, 0) == 0; }),
                  1)
            << shown;
        m_shell.reset();
    }
    // A negative port switches the server off without a word.
    for (const char* off : {"server port number = -1\n", "server port number = -7\nserver token = short\n"}) {
        m_desktop.Clear();
        ASSERT_TRUE(Start(off)) << off;
        EXPECT_EQ(m_desktop.ConnectClient(), nullptr) << off;
        EXPECT_TRUE(m_desktop.Messages().empty()) << off;
        m_shell.reset();
    }
    // A port held by another program leaves the program without a server,
    // and says so once.
    m_desktop.taken_ports = {6123};
    m_desktop.Clear();
    ASSERT_TRUE(Start("server port number = 6123\n"));
    EXPECT_EQ(m_desktop.ConnectClient(), nullptr);
    EXPECT_EQ(m_desktop.Messages(),
              (std::vector<std::string>{"The command server cannot listen on 127.0.0.1 port 6123."}));
    m_shell.reset();
    m_desktop.taken_ports.clear();
}

TEST_F(BatchShell, ServerDocumentsAreBounded)
{
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    ::setenv("HOME", m_dir.Path("").c_str(), 1);
    m_app.m_server_port = 5000;
    ASSERT_TRUE(Start());
    ::setenv("HOME", saved_home.c_str(), 1);
    auto client = m_desktop.ConnectClient();
    ASSERT_TRUE(client);
    // A small file, copied for every document.
    const std::string one = m_dir.Path("one.vms");
    {
        std::unique_ptr<CVamasFile> file =
            OpenVamasFile(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", false);
        ASSERT_TRUE(file);
        while (file->GetNumberOfBlocks() > 1)
            file->RemoveBlock(file->GetNumberOfBlocks() - 1);
        ASSERT_TRUE(file->Write(one));
    }
    const auto copy = [&](const std::string& name) {
        fs::copy_file(one, m_dir.Path(name));
        return m_dir.Path(name);
    };
    const auto open_with = [&](const std::string& path) {
        int n = 0;
        for (CQuorXPSDoc* doc : m_shell->GetVamasDocuments())
            n += doc->GetVamasFile() && doc->GetVamasFile()->GetFileName() == path ? 1 : 0;
        return n;
    };
    // The user's own document, and a file that does not read.
    const std::string mine = copy("mine.vms");
    ASSERT_NE(m_shell->OpenVamasDocument(mine), nullptr);
    const std::size_t start = m_shell->GetVamasDocuments().size();
    const std::string bad = m_dir.Write("bad.vms", "not a VAMAS file\n");
    EXPECT_EQ(Ask(*client, "OPEN_VAMASFILE " + bad), "ERROR FailedToReadFile OPEN_VAMASFILE " + bad);
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), start);

    // The same path twice: one document; a processed one is kept as it is.
    const std::string kept = copy("kept.vms");
    EXPECT_EQ(Ask(*client, "OPEN_VAMASFILE " + kept), "OK");
    EXPECT_EQ(Ask(*client, "OPEN_VAMASFILE " + kept), "OK");
    EXPECT_EQ(open_with(kept), 1);
    EXPECT_EQ(Ask(*client, "PROC_VAMASFILE iSVD " + kept), "OK");
    CQuorXPSDoc* processed = m_shell->GetVamasDocuments().back();
    EXPECT_EQ(Ask(*client, "OPEN_VAMASFILE " + kept), "OK");
    EXPECT_EQ(m_shell->GetVamasDocuments().back(), processed);

    // Beyond 32 documents the unmodified ones used longest ago go; the
    // processed one and the user's stay.
    std::vector<std::string> paths;
    for (int i = 0; i < CCommandServerLink::kMaxServerDocuments + 1; ++i) {
        paths.push_back(copy("f" + std::to_string(i) + ".vms"));
        ASSERT_EQ(Ask(*client, "OPEN_VAMASFILE " + paths.back()), "OK") << i;
        if (i == 5) {
            EXPECT_EQ(Ask(*client, "SAVE_VAMASFILE " + paths[0]), "OK");  // f0 used again
        }
    }
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), start + CCommandServerLink::kMaxServerDocuments);
    EXPECT_EQ(open_with(mine), 1);
    EXPECT_EQ(open_with(kept), 1);
    EXPECT_EQ(open_with(paths[0]), 1);
    EXPECT_EQ(open_with(paths[1]), 0);
    EXPECT_EQ(open_with(paths[2]), 0);
    EXPECT_EQ(open_with(paths[3]), 1);
    EXPECT_EQ(open_with(paths.back()), 1);

    // Changed documents are never closed unasked: once they fill the bound,
    // a further file is refused with the reason, and a display too.
    for (const std::string& path : paths)
        if (open_with(path) == 1) {
            ASSERT_EQ(Ask(*client, "PROC_VAMASFILE iSVD " + path), "OK") << path;
        }
    const std::string extra = copy("extra.vms");
    EXPECT_EQ(Ask(*client, "OPEN_VAMASFILE " + extra), "ERROR TooManyDocuments OPEN_VAMASFILE " + extra);
    EXPECT_EQ(open_with(extra), 0);
    EXPECT_EQ(Ask(*client, "LOAD_TEMPLATE " + kept), "OK");
    EXPECT_EQ(Ask(*client, "APPLY " + extra), "OK");
    std::ofstream(m_dir.Path("page.tff")) << "";
    EXPECT_EQ(Ask(*client, "LOAD_TFF " + m_dir.Path("page.tff")), "OK");
    EXPECT_EQ(Ask(*client, "DISPLAY"), "ERROR TooManyDocuments DISPLAY");
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), start + CCommandServerLink::kMaxServerDocuments);
    // A file the server has open already is taken again.
    EXPECT_EQ(Ask(*client, "OPEN_VAMASFILE " + paths.back()), "OK");
    EXPECT_EQ(m_shell->GetVamasDocuments().size(), start + CCommandServerLink::kMaxServerDocuments);
}

TEST_F(BatchShell, AQuestionOnTheScreenHoldsTheServersLines)
{
    // A client changes two documents and closes the program; while "Save
    // changes to a.vms?" waits for the person, a second client opens 60
    // files (which, run then, would open and close documents under the
    // question).
    const std::string parameters =
        "server port number = 6123\nserver allow quit\nserver allowed folder = " + m_dir.Path("") + "\n";
    std::vector<std::string> files;
    for (int i = 0; i < 60; ++i)
        files.push_back(OneBlockCopy("f" + std::to_string(i) + ".vms"));
    const std::string a = OneBlockCopy("a.vms");
    const std::string b = OneBlockCopy("b.vms");
    const std::string a_before = ReadAll(a);
    const std::string b_before = ReadAll(b);
    std::shared_ptr<qx::CFakeClient> other;
    std::size_t received_meanwhile = 0;
    const auto open_all_meanwhile = [&] {
        other = m_desktop.ConnectClient();
        ASSERT_TRUE(other);
        for (const std::string& path : files)
            other->SendLine("OPEN_VAMASFILE " + path);
        received_meanwhile = other->Received().size();
    };
    const auto change_both_and_quit = [&] {
        auto first = m_desktop.ConnectClient();
        ASSERT_TRUE(first);
        for (const std::string& path : {a, b}) {
            ASSERT_EQ(Ask(*first, "OPEN_VAMASFILE " + path), "OK");
            ASSERT_EQ(Ask(*first, "PROC_VAMASFILE iSVD " + path), "OK");
        }
        first->SendLine("QUIT");
        m_desktop.RunPosted();
    };

    // a.vms saved, b.vms discarded; the lines of the client that came
    // meanwhile never run.
    ASSERT_TRUE(Start(parameters));
    m_desktop.QueueAnswer(open_all_meanwhile, qx::MsgAnswer::Yes);
    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    change_both_and_quit();
    EXPECT_EQ(received_meanwhile, 1u) << "a command ran while the question was on the screen";
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Received().size(), 1u);
    EXPECT_FALSE(Main().HasWindow());
    EXPECT_EQ(m_desktop.Messages(), (std::vector<std::string>{"Save changes to a.vms?", "Save changes to b.vms?"}));
    EXPECT_NE(ReadAll(a), a_before) << "a.vms was not saved";
    EXPECT_EQ(ReadAll(b), b_before);
    m_shell.reset();

    // Cancelled: the program stays, and the lines that waited are served
    // after the question, in order.
    fs::remove(a);
    fs::copy_file(b, a);
    m_desktop.Clear();
    ASSERT_TRUE(Start(parameters));
    m_desktop.QueueAnswer(open_all_meanwhile, qx::MsgAnswer::Cancel);
    change_both_and_quit();
    EXPECT_EQ(received_meanwhile, 1u) << "a command ran while the question was on the screen";
    const std::vector<std::string> replies = other->Received();
    ASSERT_EQ(replies.size(), 1 + files.size());
    for (std::size_t i = 1; i < replies.size(); ++i)
        EXPECT_EQ(replies[i], "OK") << files[i - 1];
    EXPECT_TRUE(Main().HasWindow());
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{"Save changes to a.vms?"});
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
    const auto ask = [&](const std::string& line) { return Ask(*client, line); };
    const std::string path = CopyExample("Sample.vms", false);
    EXPECT_EQ(ask("OPEN_VAMASFILE " + path), "OK");
    EXPECT_EQ(ask("SAVE_VAMASFILE " + path), "OK");
    EXPECT_TRUE(fs::exists(m_dir.Path("Sample_copy.vms")));
    EXPECT_EQ(ask("PROC_VAMASFILE iSVD " + path), "OK");
    // A file no document has open is said to be so, not called a failed save.
    EXPECT_EQ(ask("PROC_VAMASFILE iSVD " + m_dir.Path("other.vms")), "ERROR FileNotOpen PROC_VAMASFILE iSVD " + m_dir.Path("other.vms"));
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

// The command server's protocol over the headless desktop's in-memory
// connections: every command with its replies and the files it writes, the
// error replies, and the safe defaults (token, allowed folders, QUIT,
// over-long lines, one client at a time, lines held while the program asks
// a question, damaged files left alone, the server keys of the parameter
// file).
#include "shell_server/FakeServerHost.h"
#include "app/ApplicationLinks.h"
#include "processing/ReadVamasFile.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include "app/QuorXPSApp.h"
#include "convert/ConvertDispatcher.h"
#include "shell/BatchProcessor.h"
#include "shell/CommandServer.h"
#include "platform/ConfinedFolders.h"
#include "platform/Dialog.h"
#include "platform/DesktopServices.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ServerFixture : ::testing::Test {
    ServerFixture()
    {
        example = dir.Path("SiO2-on-Si.vms");
        fs::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", example);
        config.port = 5000;
        config.allowed_folders = {dir.Path("")};
    }
    // Starts the server and connects one client; returns it.
    std::shared_ptr<qx::CFakeClient> Connect()
    {
        if (!server) {
            server = std::make_unique<CCommandServer>(host, config);
            EXPECT_TRUE(server->Start());
        }
        return desktop->ConnectClient();
    }
    // Sends a line and returns the replies it drew.
    std::vector<std::string> Say(qx::CFakeClient& client, const std::string& line)
    {
        const std::size_t before = client.Received().size();
        client.SendLine(line);
        desktop->RunPosted();
        const std::vector<std::string> all = client.Received();
        return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
    }
    std::string Reply(qx::CFakeClient& client, const std::string& line)
    {
        const std::vector<std::string> replies = Say(client, line);
        return replies.size() == 1 ? replies[0] : "<" + std::to_string(replies.size()) + " replies>";
    }

    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    qxtest::CTempDir dir;
    std::string example;
    server_test::CFakeHost host;
    CCommandServerConfig config;
    std::unique_ptr<CCommandServer> server;
};

const std::string kVersion = std::string("OK QuorXPS ") + CVamasExp::kProgramVersion;

TEST_F(ServerFixture, CommandsAndTheirReplies)
{
    auto client = Connect();
    ASSERT_EQ(client->Received().size(), 1u);
    EXPECT_EQ(client->Received()[0], std::string("QuorXPS OK ") + CVamasExp::kProgramVersion);

    const std::string missing = dir.Path("missing.vms");
    const struct {
        std::string line;
        std::string reply;
    } cases[] = {
        {"VERSION", kVersion},
        {"VERSION 2", kVersion},
        {"version", "ERROR InvalidCommand version"},
        {"QUIT ", "ERROR InvalidCommand QUIT "},
        {"QUIT", "ERROR InvalidCommand QUIT"},  // not enabled
        {"NEW_BATCH_SET", "OK"},
        {"OPEN_VAMASFILE", "ERROR NoFile OPEN_VAMASFILE"},
        {"OPEN_VAMASFILE ", "ERROR FailedToReadFile OPEN_VAMASFILE "},
        {"OPEN_VAMASFILE  " + example + " ", "OK"},
        {"OPEN_VAMASFILE " + missing, "ERROR FailedToReadFile OPEN_VAMASFILE " + missing},
        {"SAVE_VAMASFILE", "ERROR NoFile SAVE_VAMASFILE"},
        {"SAVE_VAMASFILE " + example, "OK"},
        {"SAVE_VAMASFILE " + dir.Path("notes.txt"), "ERROR FailedToSaveFile SAVE_VAMASFILE " + dir.Path("notes.txt")},
        {"PROC_VAMASFILE iSVD", "ERROR NoFile or NoCmd PROC_VAMASFILE iSVD"},
        {"PROC_VAMASFILE iSVD " + dir.Path("My Data/a.vms"), "OK"},
        {"LOAD_RPT", "ERROR NoFile LOAD_RPT"},
        {"LOAD_RPT   ", "ERROR NoFile LOAD_RPT   "},
        {"LOAD_TFF " + dir.Path("page.tff"), "OK"},
        {"DISPLAY", "ERROR FailedToDisplay DISPLAY"},  // no APPLY yet
        {"APPLY", "ERROR FileMissing APPLY"},
        {"APPLY " + example, "ERROR ProcessingFailed APPLY " + example},  // no template
        {"LOAD_TEMPLATE " + missing, "ERROR FailedToReadFile LOAD_TEMPLATE " + missing},
        {"CONVERT " + dir.Write("run.spe", "x"), "OK " + dir.Path("run.spe") + ".vms"},
        {"CONVERT", "ERROR NoFile CONVERT"},
        {"EXPORT_R", "ERROR FileMissing EXPORT_R"},
        {"EXPORT_R " + dir.Path("notes.txt"), "ERROR FailedToExportFile EXPORT_R " + dir.Path("notes.txt")},
        {"SAVE_REPORT " + dir.Path("empty.txt"), "OK"},  // before any APPLY: an empty file
        {"HELLO", "ERROR InvalidCommand HELLO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reply(*client, c.line), c.reply) << c.line;
    // A file that no document has open is said to be so.
    host.succeed = false;
    EXPECT_EQ(Reply(*client, "PROC_VAMASFILE iSVD " + missing), "ERROR FileNotOpen PROC_VAMASFILE iSVD " + missing);
    host.succeed = true;
    EXPECT_TRUE(fs::exists(dir.Path("empty.txt")));
    EXPECT_EQ(ReadAll(dir.Path("empty.txt")), "");
    // The copy keeps the path's case and replaces its extension.
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(),
                        "copy " + example + " " + dir.Path("SiO2-on-Si_copy.vms")),
              host.calls.end());
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "proc iSVD " + dir.Path("My Data/a.vms")),
              host.calls.end());

    // Two lines in one packet are both answered, in order.
    const std::size_t before = client->Received().size();
    client->Send("VERSION\r\nNEW_BATCH_SET\r\n");
    desktop->RunPosted();
    ASSERT_EQ(client->Received().size(), before + 2);
    EXPECT_EQ(client->Received()[before], kVersion);
    EXPECT_EQ(client->Received()[before + 1], "OK");

    Say(*client, "DISCONNECT");
    EXPECT_FALSE(client->IsOpen());
    EXPECT_FALSE(server->HasClient());
}

TEST_F(ServerFixture, ApplyReportExportAndDisplay)
{
    // The template is the example; the target a copy without its analysis.
    const std::string target = dir.Path("Target.VMS");
    {
        std::unique_ptr<CVamasFile> file = OpenVamasFile(example, false);
        ASSERT_TRUE(file);
        for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
            file->GetBlock(b)->SetNumberOfRegions(0);
            file->GetBlock(b)->SetNumberOfComponents(0);
        }
        ASSERT_TRUE(file->Write(target));
    }
    const std::string rpt = dir.Write("report.rpt", "header;File\nnewline\nvf;vmsfile\nvb0;RAW_AREA;r0\n");
    auto client = Connect();
    EXPECT_EQ(Reply(*client, "LOAD_TEMPLATE " + example), "OK");
    EXPECT_EQ(Reply(*client, "LOAD_RPT " + rpt), "OK");
    EXPECT_EQ(Reply(*client, "APPLY " + target), "OK");
    std::unique_ptr<CVamasFile> done = OpenVamasFile(target, false);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->GetBlock(0)->GetNumberOfRegions(), OpenVamasFile(example, false)->GetBlock(0)->GetNumberOfRegions());
    EXPECT_EQ(server->GetReportText().rfind("File\t\r\nTarget.VMS\t", 0), 0u) << server->GetReportText();

    const std::string report = dir.Path("report.txt");
    EXPECT_EQ(Reply(*client, "SAVE_REPORT " + report), "OK");
    EXPECT_EQ(ReadAll(report), server->GetReportText());
    EXPECT_NE(ReadAll(report).find("\r\n"), std::string::npos);

    // A target with another block count is refused and left as it was.
    {
        std::unique_ptr<CVamasFile> file = OpenVamasFile(target, false);
        file->RemoveBlock(0);
        ASSERT_TRUE(file->Write(dir.Path("short.vms")));
    }
    const std::string short_before = ReadAll(dir.Path("short.vms"));
    EXPECT_EQ(Reply(*client, "APPLY " + dir.Path("short.vms")), "ERROR ProcessingFailed APPLY " + dir.Path("short.vms"));
    EXPECT_EQ(ReadAll(dir.Path("short.vms")), short_before);
    EXPECT_EQ(Reply(*client, "APPLY " + target), "OK");

    // Display, picture and print go to the host with the target and the page format.
    EXPECT_EQ(Reply(*client, "DISPLAY"), "ERROR FailedToDisplay DISPLAY");  // no LOAD_TFF
    const std::string tff = dir.Write("page.tff", "");
    EXPECT_EQ(Reply(*client, "LOAD_TFF " + tff), "OK");
    EXPECT_EQ(Reply(*client, "DISPLAY"), "OK");
    EXPECT_EQ(Reply(*client, "FPRINT " + dir.Path("page.svg")), "OK");
    EXPECT_EQ(Reply(*client, "PRINT"), "OK");
    ASSERT_GE(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[host.calls.size() - 3], "display 0 " + target + " " + tff + " ");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "display 1 " + target + " " + tff + " " + dir.Path("page.svg"));
    EXPECT_EQ(host.calls.back(), "display 2 " + target + " " + tff + " ");
    host.succeed = false;
    EXPECT_EQ(Reply(*client, "FPRINT " + dir.Path("page.svg")), "ERROR FailedToPrint FPRINT " + dir.Path("page.svg"));
    host.succeed = true;

    // After an APPLY that failed there is no target: the unprocessed file is
    // neither shown nor drawn nor printed.
    EXPECT_EQ(Reply(*client, "APPLY " + dir.Path("short.vms")), "ERROR ProcessingFailed APPLY " + dir.Path("short.vms"));
    const std::size_t calls = host.calls.size();
    EXPECT_EQ(Reply(*client, "DISPLAY"), "ERROR FailedToDisplay DISPLAY");
    EXPECT_EQ(Reply(*client, "FPRINT " + dir.Path("page.svg")), "ERROR FailedToPrint FPRINT " + dir.Path("page.svg"));
    EXPECT_EQ(Reply(*client, "PRINT"), "ERROR FailedToDisplay PRINT");
    EXPECT_EQ(host.calls.size(), calls);

    // R export beside the file, its name's case kept: one list per block,
    // the first included, in file order.
    EXPECT_EQ(Reply(*client, "EXPORT_R " + target), "OK");
    const std::string r = ReadAll(dir.Path("Target_r.txt"));
    const int blocks = OpenVamasFile(target, false)->GetNumberOfBlocks();
    ASSERT_GE(blocks, 2);
    std::size_t at = 0;
    for (int b = 0; b < blocks; ++b) {
        char name[32];
        std::snprintf(name, sizeof name, "region_%04d", b);
        at = r.find(name, at);
        ASSERT_NE(at, std::string::npos) << name;
    }
}

TEST_F(ServerFixture, SafeDefaults)
{
    // Paths outside the allowed folders, also through a symbolic link.
    fs::create_symlink("/etc", dir.Path("etc-link"));
    auto client = Connect();
    for (const std::string& path : {std::string("/etc/passwd"), dir.Path("etc-link/passwd"), dir.Path("../x.vms")}) {
        for (const char* command : {"OPEN_VAMASFILE ", "APPLY ", "SAVE_REPORT ", "LOAD_TEMPLATE ", "EXPORT_R "})
            EXPECT_EQ(Reply(*client, command + path), std::string("ERROR PathNotAllowed ") + command + path);
    }
    EXPECT_TRUE(host.calls.empty());

    // An over-long line is refused once and dropped up to its line end; the
    // next line is served.
    client->Send(std::string(25000, 'A') + "\r\nVERSION\r\n");
    desktop->RunPosted();
    const auto received = client->Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[received.size() - 2], "ERROR LineTooLong");
    EXPECT_EQ(received.back(), kVersion);
    EXPECT_EQ(Reply(*client, std::string(10000, 'B')), "ERROR InvalidCommand " + std::string(10000, 'B'));
    EXPECT_EQ(Reply(*client, std::string(10001, 'C')), "ERROR LineTooLong");
    EXPECT_EQ(Reply(*client, "VERSION"), kVersion);

    // One client at a time: a second one is told and closed.
    auto second = desktop->ConnectClient();
    EXPECT_EQ(second->Received(), std::vector<std::string>{"QuorXPS BUSY"});
    EXPECT_FALSE(second->IsOpen());
    EXPECT_EQ(Reply(*client, "VERSION"), kVersion);
}

TEST_F(ServerFixture, TokenAndQuit)
{
    config.token = "s3cret";
    config.allow_quit = true;
    config.auth_failure_delay_ms = 0;  // the next guess is taken at once
    auto wrong = Connect();
    EXPECT_EQ(Reply(*wrong, "VERSION"), "ERROR AuthenticationFailed");
    EXPECT_FALSE(wrong->IsOpen());
    auto wrong_token = desktop->ConnectClient();
    EXPECT_EQ(Reply(*wrong_token, "AUTH s3cre"), "ERROR AuthenticationFailed");
    auto right = desktop->ConnectClient();
    EXPECT_EQ(Reply(*right, "AUTH s3cret"), "OK");
    EXPECT_EQ(Reply(*right, "VERSION"), kVersion);
    EXPECT_TRUE(Say(*right, "QUIT").empty());
    EXPECT_FALSE(right->IsOpen());
    EXPECT_EQ(host.closes, 1);
}

TEST_F(ServerFixture, DanglingLinksInTheFolderLeadNowhereOutside)
{
    qxtest::CTempDir outside;
    // The example as an exported file, and links to files that do not exist
    // yet, outside and inside the allowed folder.
    fs::copy_file(example, dir.Path("t.vms"));
    const struct {
        const char* link;
        std::string target;
        const char* command;  // followed by the link's path
    } escapes[] = {
        {"report.txt", outside.Path("report.txt"), "SAVE_REPORT "},
        {"t_r.txt", outside.Path("r.txt"), "EXPORT_R "},
        {"SiO2-on-Si_copy.vms", outside.Path("copy.vms"), "SAVE_VAMASFILE "},
        {"page.svg", outside.Path("page.svg"), "FPRINT "},
        {"next.rpt", outside.Path("next.rpt"), "LOAD_RPT "},
    };
    for (const auto& e : escapes)
        fs::create_symlink(e.target, dir.Path(e.link));
    auto client = Connect();
    for (const auto& e : escapes) {
        // EXPORT_R and SAVE_VAMASFILE name the file they write beside.
        const std::string named = std::string(e.command) == "EXPORT_R "        ? dir.Path("t.vms")
                                  : std::string(e.command) == "SAVE_VAMASFILE " ? example
                                                                                 : dir.Path(e.link);
        EXPECT_EQ(Reply(*client, e.command + named), std::string("ERROR PathNotAllowed ") + e.command + named);
    }
    EXPECT_TRUE(fs::is_empty(outside.Path(""))) << "a file was made outside";
    EXPECT_TRUE(host.calls.empty());

    // A link within the folder to a file not yet there is written through.
    fs::create_symlink("made.txt", dir.Path("inside.txt"));
    EXPECT_EQ(Reply(*client, "SAVE_REPORT " + dir.Path("inside.txt")), "OK");
    EXPECT_TRUE(fs::is_regular_file(dir.Path("made.txt")));
}

TEST_F(ServerFixture, StoredNamesAreTheFilesCheckedThen)
{
    qxtest::CTempDir outside;
    const std::string secret = outside.Write("secret.rpt", "text;SECRET\n");
    const std::string real_rpt = dir.Write("real.rpt", "text;REAL\n");
    const std::string real_tff = dir.Write("real.tff", "");
    fs::create_symlink(real_rpt, dir.Path("report.rpt"));
    fs::create_symlink(real_tff, dir.Path("page.tff"));
    auto client = Connect();
    ASSERT_EQ(Reply(*client, "LOAD_TEMPLATE " + example), "OK");
    ASSERT_EQ(Reply(*client, "LOAD_RPT " + dir.Path("report.rpt")), "OK");
    ASSERT_EQ(Reply(*client, "LOAD_TFF " + dir.Path("page.tff")), "OK");
    // The links are pointed outside after the check.
    fs::remove(dir.Path("report.rpt"));
    fs::remove(dir.Path("page.tff"));
    fs::create_symlink(secret, dir.Path("report.rpt"));
    fs::create_symlink(outside.Write("secret.tff", ""), dir.Path("page.tff"));

    fs::copy_file(example, dir.Path("target.vms"));
    EXPECT_EQ(Reply(*client, "APPLY " + dir.Path("target.vms")), "OK");
    EXPECT_EQ(server->GetReportText(), "REAL\t\r\n");
    EXPECT_EQ(Reply(*client, "DISPLAY"), "OK");
    EXPECT_EQ(host.calls.back(), "display 0 " + dir.Path("target.vms") + " " + real_tff + " ");

    // A file the check saw is not taken when a link has been put in its place.
    fs::remove(real_rpt);
    fs::create_symlink(secret, real_rpt);
    EXPECT_EQ(Reply(*client, "APPLY " + dir.Path("target.vms")), "ERROR PathNotAllowed APPLY " + dir.Path("target.vms"));
    EXPECT_EQ(server->GetReportText().find("SECRET"), std::string::npos);
}

TEST_F(ServerFixture, TemplateCompanionsCountOnlyWithinTheFolders)
{
    qxtest::CTempDir outside;
    fs::copy_file(example, dir.Path("inside.vms"));
    fs::copy_file(example, dir.Path("escape.vms"));
    dir.Write("inside.rpt", "text;A\n");
    dir.Write("inside.tff", "");
    fs::create_symlink(outside.Write("secret.rpt", "text;SECRET\n"), dir.Path("escape.rpt"));
    fs::create_symlink(outside.Write("secret.tff", ""), dir.Path("escape.tff"));
    const qx::CConfinedFolders folders({dir.Path("")});
    CBatchProcessor batch;
    ASSERT_TRUE(batch.LoadTemplate(dir.Path("inside.vms"), &folders));
    EXPECT_EQ(batch.GetRptPath(), dir.Path("inside.rpt"));
    EXPECT_EQ(batch.GetTffPath(), dir.Path("inside.tff"));
    ASSERT_TRUE(batch.LoadTemplate(dir.Path("escape.vms"), &folders));
    EXPECT_EQ(batch.GetRptPath(), "");
    EXPECT_EQ(batch.GetTffPath(), "");
    EXPECT_FALSE(batch.HasRptCompanion());
}

TEST_F(ServerFixture, NoQuestionWaitsAndNoLineRunsInsideAnother)
{
    auto client = Connect();
    // The reader's question about a default source-analyser angle: the
    // example names none.
    app.m_default_source_analyser_angle = 45.0;
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    EXPECT_EQ(Reply(*client, "LOAD_TEMPLATE " + example), "OK");
    // A question and a modal dialog of a window service answer at once.
    std::vector<qx::MsgAnswer> answers;
    int dialog_result = 0;
    host.during = [&] {
        answers.push_back(qx::Desktop().Message("Save changes?", qx::MsgButtons::YesNoCancel));
        answers.push_back(qx::Desktop().Message("Go on?", qx::MsgButtons::YesNo));
        qx::CDialog dialog(1, "Question", {100, 50});
        dialog_result = dialog.DoModal();
    };
    EXPECT_EQ(Reply(*client, "OPEN_VAMASFILE " + example), "OK");
    EXPECT_EQ(answers, (std::vector<qx::MsgAnswer>{qx::MsgAnswer::Cancel, qx::MsgAnswer::No}));
    EXPECT_EQ(dialog_result, qx::IDCANCEL);
    EXPECT_TRUE(desktop->Messages().empty());
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    app.m_default_source_analyser_angle = -1.0;

    // A line that arrives while a command runs (a client that did not wait)
    // runs after it: the names the command uses stay as they were.
    const std::string tff = dir.Write("page.tff", "");
    fs::copy_file(example, dir.Path("target.vms"));
    ASSERT_EQ(Reply(*client, "APPLY " + dir.Path("target.vms")), "OK");
    ASSERT_EQ(Reply(*client, "LOAD_TFF " + tff), "OK");
    int sent = 0;
    host.during = [&] {
        if (sent++ == 0)
            client->SendLine("NEW_BATCH_SET");
    };
    EXPECT_EQ(Say(*client, "DISPLAY"), (std::vector<std::string>{"OK", "OK"}));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(host.calls.back(), "display 0 " + dir.Path("target.vms") + " " + tff + " ");
    EXPECT_EQ(Reply(*client, "DISPLAY"), "ERROR FailedToDisplay DISPLAY");  // the new batch set came after
}

TEST_F(ServerFixture, RepliesCarryNoControlCharacters)
{
    auto client = Connect();
    // CR CR LF ends a line; a CR without LF is dropped.
    const std::size_t before = client->Received().size();
    client->Send("X\r\r\nY\rZ\r\n");
    desktop->RunPosted();
    EXPECT_EQ(client->Received(), (std::vector<std::string>{client->Received()[0], "ERROR InvalidCommand X",
                                                            "ERROR InvalidCommand YZ"}));
    EXPECT_EQ(client->Received().size(), before + 2);
    EXPECT_EQ(Reply(*client, std::string("HELLO\x01\x1b[2J\x7f")), "ERROR InvalidCommand HELLO??[2J?");
    EXPECT_EQ(Reply(*client, "HELLO \xc2\x85\xe2\x80\xae"), "ERROR InvalidCommand HELLO ??");

    // Characters that end, break or reorder a line, and bytes that are not
    // UTF-8, become "?"; other text stays as it is.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"a\x85" "b\x9f" "c", "a?b?c"},                          // C1 bytes alone: not UTF-8
        {"\xc2\x80\xc2\x85\xc2\x9f", "???"},                     // C1 controls, U+0085 (NEL) among them
        {"x\xe2\x80\xa8y\xe2\x80\xa9z", "x?y?z"},                // U+2028, U+2029
        {"\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c", "??????"},  // bidirectional controls
        {"\xff\xfe", "??"},                                       // never UTF-8
        {"\xc0\xaf", "??"},                                       // overlong "/"
        {"\xed\xa0\x80", "???"},                                 // a surrogate
        {"\xe2\x80", "??"},                                       // cut sequence
        {"\xf4\x90\x80\x80", "????"},                             // beyond U+10FFFF
        {"C:\\Daten\\M\xc3\xbcller \xc2\xb5m \xe2\x82\xac \xf0\x9f\x98\x80", "C:\\Daten\\M\xc3\xbcller \xc2\xb5m \xe2\x82\xac \xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCommandServer::Printable(c.text), c.shown) << c.text;
}

TEST_F(ServerFixture, WithoutAHomeFolderNoPathIsAllowed)
{
    const char* old_home = std::getenv("HOME");
    const std::string saved = old_home ? old_home : "";
    config.allowed_folders.clear();
    for (const bool unset : {true, false}) {
        if (unset)
            ::unsetenv("HOME");
        else
            ::setenv("HOME", "", 1);
        CCommandServer bare(host, config);
        bool close = false;
        for (const std::string& path : {example, std::string("/etc/hostname"), std::string("/")}) {
            EXPECT_EQ(bare.ResolvePath(path), "") << path;
            EXPECT_EQ(bare.Execute("OPEN_VAMASFILE " + path, close), "ERROR PathNotAllowed OPEN_VAMASFILE " + path);
        }
    }
    ::setenv("HOME", saved.c_str(), 1);
    EXPECT_TRUE(host.calls.empty());
    // With a home folder, it is the folder allowed.
    ::setenv("HOME", dir.Path("").c_str(), 1);
    CCommandServer home(host, config);
    EXPECT_EQ(home.ResolvePath(example), example);
    ::setenv("HOME", saved.c_str(), 1);
}

TEST_F(ServerFixture, ARefusedTokenHoldsThePlaceAWhile)
{
    config.token = "0123456789abcdef";
    config.auth_failure_delay_ms = 300;
    auto client = Connect();
    EXPECT_FALSE(client->IsAdmitted());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Say(*client, "AUTH 0123456789abcdeX"), (std::vector<std::string>{"ERROR AuthenticationFailed"}));
    EXPECT_EQ(client->CloseDelay(), 300);
    EXPECT_FALSE(client->IsOpen());
    EXPECT_FALSE(server->HasClient());
    // However soon the guessing client went, no other is taken meanwhile.
    auto next = desktop->ConnectClient();
    EXPECT_EQ(next->Received(), std::vector<std::string>{"QuorXPS BUSY"});
    EXPECT_FALSE(next->IsOpen());
    std::this_thread::sleep_until(start + std::chrono::milliseconds(350));
    auto later = desktop->ConnectClient();
    ASSERT_TRUE(later->IsOpen());

    // Every line before the token is a failed guess, an over-long one too:
    // it does not keep the place (nor the time limit stopped).
    later->Send(std::string(CCommandServer::kMaxLine + 5000, 'A') + "\r\n");
    desktop->RunPosted();
    EXPECT_EQ(later->Received().back(), "ERROR AuthenticationFailed");
    EXPECT_FALSE(later->IsOpen());
    EXPECT_FALSE(later->IsAdmitted());
    std::this_thread::sleep_for(std::chrono::milliseconds(350));

    // Only the token admits a client; without a token its first line does.
    auto right = desktop->ConnectClient();
    EXPECT_EQ(Reply(*right, "AUTH 0123456789abcdef"), "OK");
    EXPECT_TRUE(right->IsAdmitted());
    config.token.clear();
    right->Close();
    server.reset();
    auto open = Connect();
    EXPECT_FALSE(open->IsAdmitted());
    EXPECT_EQ(Reply(*open, "VERSION"), kVersion);
    EXPECT_TRUE(open->IsAdmitted());
}

TEST_F(ServerFixture, LinesWaitWhileTheProgramAsksAQuestion)
{
    auto client = Connect();
    // A question of the program's own (a message box, a modal dialog): a
    // line that arrives meanwhile runs only once it is answered.
    std::size_t replies_meanwhile = 0;
    desktop->QueueAnswer(
        [&] {
            client->SendLine("VERSION");
            desktop->RunPosted();
            replies_meanwhile = client->Received().size();
        },
        qx::MsgAnswer::Yes);
    EXPECT_TRUE(qx::Desktop().Ask("Save changes to a.vms?"));
    EXPECT_EQ(replies_meanwhile, 1u);
    desktop->RunPosted();
    EXPECT_EQ(client->Received().back(), kVersion);

    desktop->QueueDialog([&](qx::CDialogDriver&) {
        client->SendLine("NEW_BATCH_SET");
        desktop->RunPosted();
        replies_meanwhile = client->Received().size();
    });
    qx::CDialog dialog(1, "Question", {100, 50});
    dialog.DoModal();
    EXPECT_EQ(replies_meanwhile, 2u);
    desktop->RunPosted();
    EXPECT_EQ(client->Received().back(), "OK");
}

TEST_F(ServerFixture, AFileReadWithAWarningIsNotWrittenBack)
{
    // The example with a letter in one of its last values, without its
    // "end of experiment" line, and twice in one file: all read, with a warning.
    std::string text = ReadAll(example);
    const std::size_t end = text.rfind("end of experiment");
    ASSERT_NE(end, std::string::npos);
    const std::size_t last = text.rfind('\n', end - 2);
    std::string letter = text;
    letter.replace(last + 1, end - last - 1, "45x2\r\n");
    const std::string cut = dir.Write("cut.vms", text.substr(0, end));
    const std::string bad = dir.Write("letter.vms", letter);
    const std::string joined = dir.Write("joined.vms", text + text);
    auto client = Connect();
    ASSERT_EQ(Reply(*client, "LOAD_TEMPLATE " + example), "OK");
    ASSERT_EQ(Reply(*client, "LOAD_TFF " + dir.Write("page.tff", "")), "OK");
    for (const std::string& path : {cut, bad, joined}) {
        const std::string before = ReadAll(path);
        const std::string reply = Reply(*client, "APPLY " + path);
        EXPECT_EQ(reply.rfind("ERROR ReadWarning APPLY " + path + " (Warning: ", 0), 0u) << reply;
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(Reply(*client, "DISPLAY"), "ERROR FailedToDisplay DISPLAY");  // no target
    }
    fs::copy_file(example, dir.Path("sound.vms"));
    EXPECT_EQ(Reply(*client, "APPLY " + dir.Path("sound.vms")), "OK");
}

TEST_F(ServerFixture, AFolderSwappedAfterTheCheckIsNotReadThrough)
{
    // The client names a file in a folder; between the check and the read
    // the folder becomes a link to another holding a file of that name.
    qxtest::CTempDir outside;
    fs::copy_file(example, outside.Path("a.vms"));
    fs::create_directory(dir.Path("sub"));
    fs::copy_file(example, dir.Path("sub/a.vms"));
    bool read_inside = false;
    bool read_outside = false;
    host.during = [&] {
        read_inside = OpenVamasFile(dir.Path("sub/a.vms"), false) != nullptr;
        fs::rename(dir.Path("sub"), dir.Path("sub-moved"));
        fs::create_directory_symlink(outside.Path(""), dir.Path("sub"));
        read_outside = OpenVamasFile(dir.Path("sub/a.vms"), false) != nullptr;
    };
    auto client = Connect();
    EXPECT_EQ(Reply(*client, "OPEN_VAMASFILE " + dir.Path("sub/a.vms")), "OK");  // the fake host's answer
    EXPECT_TRUE(read_inside);
    EXPECT_FALSE(read_outside) << "a file outside the allowed folders was read";
    // Outside a command the same path is read as it now is.
    EXPECT_TRUE(OpenVamasFile(dir.Path("sub/a.vms"), false));
    host.during = nullptr;
    EXPECT_EQ(Reply(*client, "EXPORT_R " + dir.Path("sub/a.vms")),
              "ERROR PathNotAllowed EXPORT_R " + dir.Path("sub/a.vms"));
}

// The real conversion of the shell, for a host.
bool ConvertAsTheShellDoes(std::string& path)
{
    CConvertDispatcher dispatcher;
    return dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok();
}

std::string NumberPairs(int factor)
{
    std::string pairs;
    for (int i = 0; i < 8; ++i)
        pairs += std::to_string(i) + " " + std::to_string(factor * i * i) + "\n";
    return pairs;
}

TEST_F(ServerFixture, ConversionGivesTheSameFilesAsItDidInPlace)
{
    // Converted in place (as the program's own Convert command does) and over
    // the server: the same files, in the file's folder, and no working copy left.
    std::ifstream in(std::string(QUORXPS_TESTDATA_DIR) + "/phi-SnO2_10nm.spe", std::ios::binary);
    const std::string multipak((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(multipak.empty());
    qxtest::CTempDir direct;
    std::string working;
    host.convert = [&](std::string& path) {
        working = path;
        return ConvertAsTheShellDoes(path);
    };
    fs::create_directory(dir.Path("My Data"));
    auto client = Connect();
    const struct {
        const char* name;
        std::string content;
        const char* options;
    } cases[] = {
        {"pairs.txt", NumberPairs(1), ""},
        {"SnO2.spe", multipak, ""},
        {"Sn O2.spe", multipak, " -counts"},  // a name with a blank, then an option
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected = direct.Write(c.name, c.content) + c.options;
        ASSERT_TRUE(ConvertAsTheShellDoes(expected));
        const std::string input = dir.Write(std::string("My Data/") + c.name, c.content);
        const std::string reply = Reply(*client, "CONVERT " + input + c.options);
        const std::string output = dir.Path("My Data/" + fs::path(expected).filename().string());
        EXPECT_EQ(reply, "OK " + output);
        EXPECT_EQ(ReadAll(output), ReadAll(expected));
        EXPECT_NE(working.find(c.options), std::string::npos) << working;
        EXPECT_FALSE(working.empty() || fs::exists(fs::path(working).parent_path())) << working;
    }
    // Nothing beside the inputs but their outputs.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path("My Data")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(direct.Path("")))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(names, written);
}

TEST_F(ServerFixture, AConversionReadsAndWritesOnlyWithinTheFolders)
{
    qxtest::CTempDir outside;
    outside.Write("pairs.txt", NumberPairs(7));
    fs::create_directory(dir.Path("sub"));
    const std::string input = dir.Write("sub/pairs.txt", NumberPairs(1));
    qxtest::CTempDir direct;
    std::string expected = direct.Write("pairs.txt", NumberPairs(1));
    ASSERT_TRUE(ConvertAsTheShellDoes(expected));
    host.convert = ConvertAsTheShellDoes;
    // Between the check and the reading the folder becomes a link to
    // another that holds a file of that name.
    host.during = [&] {
        fs::rename(dir.Path("sub"), dir.Path("sub-moved"));
        fs::create_directory_symlink(outside.Path(""), dir.Path("sub"));
    };
    auto client = Connect();
    EXPECT_EQ(Reply(*client, "CONVERT " + input), "OK " + dir.Path("sub/pairs.txt.vms"));
    EXPECT_FALSE(fs::exists(outside.Path("pairs.txt.vms"))) << "written outside the allowed folders";
    EXPECT_EQ(ReadAll(dir.Path("sub-moved/pairs.txt.vms")), ReadAll(expected)) << "not the file checked";
    host.during = nullptr;

    // Errors: a converter that fails writes nothing back; a link at the
    // output's name is not written through; a missing file, and one outside.
    fs::remove(dir.Path("sub"));
    fs::rename(dir.Path("sub-moved"), dir.Path("sub"));
    fs::remove(dir.Path("sub/pairs.txt.vms"));
    host.convert = [](std::string& path) {
        std::ofstream(path + ".vms") << "half";
        return false;
    };
    EXPECT_EQ(Reply(*client, "CONVERT " + input), "ERROR ConversionFailed CONVERT " + input);
    EXPECT_FALSE(fs::exists(dir.Path("sub/pairs.txt.vms")));
    // Why it failed reaches the client, on the reply's one line: the reason,
    // else what the reader told the person.
    host.told = "Line 3 holds no number.\nNothing was converted.";
    EXPECT_EQ(Reply(*client, "CONVERT " + input),
              "ERROR ConversionFailed CONVERT " + input + " (Line 3 holds no number. Nothing was converted.)");
    host.reason = "pairs.txt: the file is empty";
    EXPECT_EQ(Reply(*client, "CONVERT " + input),
              "ERROR ConversionFailed CONVERT " + input + " (pairs.txt: the file is empty)");
    host.reason.clear();
    host.told.clear();
    host.convert = ConvertAsTheShellDoes;
    fs::create_symlink(outside.Path("target.vms"), dir.Path("sub/pairs.txt.vms"));
    EXPECT_EQ(Reply(*client, "CONVERT " + input),
              "ERROR ConversionFailed CONVERT " + input + " (" + dir.Path("sub/pairs.txt.vms") +
                  " cannot be written: " + dir.Path("sub/pairs.txt.vms") + " is a symbolic link)");
    EXPECT_FALSE(fs::exists(outside.Path("target.vms")));
    const std::string missing = dir.Path("sub/none.txt");
    EXPECT_EQ(Reply(*client, "CONVERT " + missing),
              "ERROR ConversionFailed CONVERT " + missing + " (" + missing + " does not exist)");
    EXPECT_EQ(Reply(*client, "CONVERT " + outside.Path("pairs.txt")),
              "ERROR PathNotAllowed CONVERT " + outside.Path("pairs.txt"));
}

TEST(CommandServerConfig, ParameterFileKeys)
{
    const CCommandServerConfig none = CCommandServerConfig::FromParameterLines({"number of decimal places fwhm = 2"});
    EXPECT_EQ(none.port, -1);
    EXPECT_EQ(none.address, "127.0.0.1");
    EXPECT_TRUE(none.token.empty());
    EXPECT_FALSE(none.allow_quit);
    EXPECT_EQ(none.line_timeout_ms, 30000);
    EXPECT_EQ(none.auth_failure_delay_ms, 1000);
    EXPECT_EQ(none.max_unsent_bytes, 1u << 20);
    // Keys in any case, with blanks around; text values as typed.
    const CCommandServerConfig set = CCommandServerConfig::FromParameterLines(
        {"  Server Port Number = 6001", "Server Address = 0.0.0.0", "SERVER TOKEN = AbC dEf=0123456789 ",
         "Server Allowed Folder = /Data/A", "server allowed folder = /data/b", "Server Allow Quit"});
    EXPECT_EQ(set.port, 6001);
    EXPECT_EQ(set.address, "0.0.0.0");
    EXPECT_EQ(set.token, "AbC dEf=0123456789");
    EXPECT_EQ(set.allowed_folders, (std::vector<std::string>{"/Data/A", "/data/b"}));
    EXPECT_TRUE(set.allow_quit);

    EXPECT_TRUE(set.problems.empty());

    // Every key by one rule: any case, any blanks between its words and
    // around "=", at the start of the line. A line that names a server key
    // otherwise, or begins with "server" and names none, is a problem and
    // changes nothing.
    const struct {
        const char* line;
        int port;
        const char* token;
        bool allow_quit;
        bool problem;
    } lines[] = {
        {"server port number=6001", 6001, "", false, false},
        {"SERVER   PORT\tNUMBER   =   6001  ", 6001, "", false, false},
        {"server port number = -1", -1, "", false, false},  // read; refused at start-up
        {"server port number = 4295004097", -1, "", false, true},
        {"server port number = 36801.9", -1, "", false, true},
        {"server port number = 36801abc", -1, "", false, true},
        {"server port number =", -1, "", false, true},
        {"port: server port number = 5000", -1, "", false, true},
        {"server token=T0ken", -1, "T0ken", false, false},
        {"server  token = T0ken", -1, "T0ken", false, false},
        {"server token =", -1, "", false, true},
        {"# server token = T0ken", -1, "", false, true},
        {"server tokn = T0ken", -1, "", false, true},
        {"servertoken = T0ken", -1, "", false, true},
        {"server allow quit", -1, "", true, false},
        {"Server Allow Quit = Yes", -1, "", true, false},
        {"server allow quit=1", -1, "", true, false},
        {"server allow quit = true", -1, "", true, false},
        {"server allow quit = no", -1, "", false, false},
        {"server allow quit = 0", -1, "", false, false},
        {"server allow quit =", -1, "", false, true},
        {"server allow quit = maybe", -1, "", false, true},
        {"# server allow quit off", -1, "", false, true},
        {"observer token = x", -1, "", false, false},
        {"kalpha exponent = 0.6", -1, "", false, false},
    };
    for (const auto& l : lines) {
        const CCommandServerConfig c = CCommandServerConfig::FromParameterLines({"", l.line});
        EXPECT_EQ(c.port, l.port) << l.line;
        EXPECT_EQ(c.token, l.token) << l.line;
        EXPECT_EQ(c.allow_quit, l.allow_quit) << l.line;
        ASSERT_EQ(c.problems.size(), l.problem ? 1u : 0u) << l.line;
        if (l.problem) {
            EXPECT_EQ(c.problems[0].rfind("Line 2 of the parameter file ", 0), 0u) << c.problems[0];
            EXPECT_EQ(c.problems[0].find("T0ken"), std::string::npos) << "the line is repeated: " << c.problems[0];
        }
    }
    // A file not read to its end.
    const CCommandServerConfig cut = CCommandServerConfig::FromParameterLines({"server port number = 6001"}, 2);
    ASSERT_EQ(cut.problems.size(), 1u);
    EXPECT_EQ(cut.problems[0], "Line 2 of the parameter file is longer than 4095 characters; the lines after it are not read.");
}

TEST(CommandServerConfig, StartupRefusals)
{
    const struct {
        int port;
        std::string token;
        const char* refusal;  // the start of the message, "" when it starts
    } cases[] = {
        {5000, "", ""},
        {1, "0123456789abcdef", ""},
        {65535, "", ""},
        {0, "", "The command server port 0 is outside 1 to 65535"},
        {70000, "", "The command server port 70000 is outside 1 to 65535"},
        {65536, "", "The command server port 65536 is outside"},
        {5000, "0123456789abcde", "The command server token is shorter than 16 characters"},
        {-1, "", "The command server port -1 is outside 1 to 65535"},
    };
    for (const auto& c : cases) {
        CCommandServerConfig config;
        config.port = c.port;
        config.token = c.token;
        const std::string refusal = config.StartupRefusal();
        if (*c.refusal == '\0')
            EXPECT_EQ(refusal, "") << c.port;
        else
            EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
    }
    // A problem in the file keeps even a sound configuration from starting.
    CCommandServerConfig config = CCommandServerConfig::FromParameterLines(
        {"server port number = 5000", "server tokn = 0123456789abcdef0123"});
    EXPECT_EQ(config.StartupRefusal(),
              "Line 2 of the parameter file begins with \"server\" but is none of the command server settings "
              "(server port number, server address, server token, server allowed folder or server allow "
              "quit).\nThe command server is not started.");
}

} // namespace

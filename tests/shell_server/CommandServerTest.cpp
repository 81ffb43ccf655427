// The command server's protocol over the headless desktop's in-memory
// connections: every command with its replies and the files it writes, the
// error replies, and the safe defaults (token, allowed folders, QUIT,
// over-long lines, one client at a time).
#include "shell_server/FakeServerHost.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include "app/QuorXPSApp.h"
#include "app/shell/CommandServer.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
        {"CONVERT " + dir.Path("run.spe"), "OK " + dir.Path("run.spe") + ".vms"},
        {"CONVERT", "ERROR NoFile CONVERT"},
        {"EXPORT_R", "ERROR FileMissing EXPORT_R"},
        {"EXPORT_R " + dir.Path("notes.txt"), "ERROR FailedToExportFile EXPORT_R " + dir.Path("notes.txt")},
        {"SAVE_REPORT " + dir.Path("empty.txt"), "OK"},  // before any APPLY: an empty file
        {"HELLO", "ERROR InvalidCommand HELLO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reply(*client, c.line), c.reply) << c.line;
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
        std::unique_ptr<CVamasFile> file = CVamasFile::Open(example, false);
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
    std::unique_ptr<CVamasFile> done = CVamasFile::Open(target, false);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->GetBlock(0)->GetNumberOfRegions(), CVamasFile::Open(example, false)->GetBlock(0)->GetNumberOfRegions());
    EXPECT_EQ(server->GetReportText().rfind("File\t\r\nTarget.VMS\t", 0), 0u) << server->GetReportText();

    const std::string report = dir.Path("report.txt");
    EXPECT_EQ(Reply(*client, "SAVE_REPORT " + report), "OK");
    EXPECT_EQ(ReadAll(report), server->GetReportText());
    EXPECT_NE(ReadAll(report).find("\r\n"), std::string::npos);

    // A target with another block count is refused and left as it was.
    {
        std::unique_ptr<CVamasFile> file = CVamasFile::Open(target, false);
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

    // R export beside the file, its name's case kept.
    EXPECT_EQ(Reply(*client, "EXPORT_R " + target), "OK");
    EXPECT_TRUE(fs::exists(dir.Path("Target_r.txt")));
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

TEST(CommandServerConfig, ParameterFileKeys)
{
    const CCommandServerConfig none = CCommandServerConfig::FromParameterLines({"number of decimal places fwhm = 2"});
    EXPECT_EQ(none.port, -1);
    EXPECT_EQ(none.address, "127.0.0.1");
    EXPECT_TRUE(none.token.empty());
    EXPECT_FALSE(none.allow_quit);
    const CCommandServerConfig set = CCommandServerConfig::FromParameterLines(
        {"server port number = 6001", "server address = 0.0.0.0", "server token = abc def ",
         "server allowed folder = /data/a", "server allowed folder = /data/b", "server allow quit"});
    EXPECT_EQ(set.port, 6001);
    EXPECT_EQ(set.address, "0.0.0.0");
    EXPECT_EQ(set.token, "abc def");
    EXPECT_EQ(set.allowed_folders, (std::vector<std::string>{"/data/a", "/data/b"}));
    EXPECT_TRUE(set.allow_quit);
}

} // namespace

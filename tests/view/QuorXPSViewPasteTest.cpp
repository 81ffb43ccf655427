// Pasting VAMAS text from the clipboard: saved where the user chooses (or
// into the scratch file) and opened; other text is refused with a message
// unless a converter takes it.
#include "ViewTestSupport.h"
#include "commands/CommandIds.h"

#include "app/ApplicationShell.h"
#include "app/QuorXPSApp.h"
#include "shell/QuorXPSDoc.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using view_test::HostedView;

// Drives the view's paste commands with text put on a headless clipboard and checks what reaches
// the disk, the shell and the target document. The fixture joins an application object, a
// recording shell, a headless desktop and a hosted view, so a command sent to the view ends as a
// path noted by the shell. The last test skips the commands and pastes straight into a document
// through a replaced static converter.
const std::string kIdentifier = "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4";

// Notes the paths in call order and loads nothing. Each pointer it returns is null, so the paste
// code has to cope with an open that yields no document.
class CRecordingShell : public IApplicationShell {
public:
    CQuorXPSDoc* OpenVamasDocument(const std::string& path) override
    {
        opened.push_back(path);
        return nullptr;
    }
    CQuorXPSDoc* NewVamasDocument() override { return nullptr; }
    CVamasFile* FindOpenVamasFile(const std::string&) override { return nullptr; }
    const void* ProgressOwner() override { return nullptr; }
    std::vector<std::string> opened;
};

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the line ends as stored, so the comparison is byte for byte. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct PasteFixture {
    PasteFixture()
    {
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("quorxps_paste_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        app.SetInstallDirectory(dir.string());
        app.SetShell(&shell);
    }
    ~PasteFixture()
    {
        // Members are destroyed in reverse order, the shell before the application, so the
        // application must drop its pointer first.
        app.SetShell(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    CQuorXPSApp app;
    CRecordingShell shell;
    qx::CHeadlessDesktopScope desktop;
    HostedView h{1, {0}};
};

TEST(QuorXPSViewPaste, VamasTextAfterBlankLinesIsSavedAsChosenAndOpened)
{
    PasteFixture f;
    const std::string body = kIdentifier + "\nREGULAR\n";
    f.desktop->SetClipboardText("\n  \n" + body);
    const std::string path = (f.dir / "pasted.vms").string();
    f.desktop->QueueSaveFile(path);
    f.h.view.OnCmdMsg(cmd::kPaste);
    EXPECT_EQ(ReadFile(path), body) << "the file starts with the identifier line";
    EXPECT_EQ(f.shell.opened, std::vector<std::string>{path});

    // Cancelling the dialog writes and opens nothing.
    f.desktop->QueueCancel();
    f.h.view.OnCmdMsg(cmd::kPaste);
    EXPECT_EQ(f.shell.opened.size(), 1u);

    // Ctrl+B: the scratch file, replaced each time.
    f.h.view.OnCmdMsg(cmd::kPasteIsoFile);
    const std::string scratch = f.app.GetTempFilePath();
    ASSERT_FALSE(scratch.empty());
    EXPECT_EQ(ReadFile(scratch), body);
    EXPECT_EQ(f.shell.opened.back(), scratch);
    EXPECT_TRUE(f.desktop->Messages().empty());
}

TEST(QuorXPSViewPaste, TextThatIsNotVamasChangesNothing)
{
    PasteFixture f;
    // Identifier in lower case, identifier on the second line after a title, and no text at all:
    // the match is case-sensitive and takes the first line that is not blank.
    for (const std::string& text : {std::string("vamas surface chemical analysis standard data transfer format 1988 may 4\n"),
                                    "Title line\n" + kIdentifier + "\n", std::string()}) {
        f.desktop->Clear();
        f.desktop->SetClipboardText(text);
        f.h.view.OnCmdMsg(cmd::kPaste);
        f.h.view.OnCmdMsg(cmd::kPasteIsoFile);
        EXPECT_TRUE(f.desktop->Messages().empty()) << text;
        EXPECT_TRUE(f.shell.opened.empty());
        EXPECT_FALSE(std::filesystem::exists(f.app.GetTempFilePath()));
    }
}

TEST(QuorXPSViewPaste, ConvertedColumnTextBecomesTheTargetDocumentsFile)
{
    PasteFixture f;
    const auto installed = CQuorXPSView::ClipboardTextConverter;
    CQuorXPSView::ClipboardTextConverter = [](const std::string& text) {
        return text == "1\t2\n" ? tile_test::MakeXpsFile(2) : nullptr;
    };
    CQuorXPSDoc document;
    f.desktop->SetClipboardText("1\t2\n");
    f.h.view.PasteVamasFromClipboard(&document);
    // Put back before the first ASSERT, which leaves the test on failure and would keep the stub
    // installed for later tests.
    CQuorXPSView::ClipboardTextConverter = installed;
    ASSERT_NE(document.GetMainVamasFile(), nullptr);
    const CVamasFile& pasted = *document.GetMainVamasFile();
    EXPECT_EQ(pasted.GetNumberOfBlocks(), 2);
    EXPECT_TRUE(document.IsModified());
    // The expected names come from an equal file whose region list is built by hand; the test
    // never builds the pasted file's list, so the paste must.
    auto listed = tile_test::MakeXpsFile(2);
    listed->BuildSpectralRegionList();
    ASSERT_GT(listed->GetSpectralRegionCount(), 0);
    ASSERT_EQ(pasted.GetSpectralRegionCount(), listed->GetSpectralRegionCount());
    for (int i = 0; i < listed->GetSpectralRegionCount(); ++i) {
        std::string want, got;
        listed->GetSpectralRegionName(i, want);
        pasted.GetSpectralRegionName(i, got);
        EXPECT_EQ(got, want) << i;
    }
}

}  // namespace

// The convert and merge commands, run headless: file dialogs answered by
// the test, the application shell replaced by a recording host.
#include "shell/ConvertCommands.h"
#include "support/TestEnvironment.h"

#include "ConvertFixtures.h"
#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"

#include <algorithm>

namespace {

// Drives the convert and merge commands from a queued file selection to what they hand the
// application. Each test writes small files, queues them as the answer of the open dialog, runs a
// command, and then looks at two records: the paths this host received and the dialogs the
// headless desktop logged. Answers must be queued before the command runs, because the command
// asks for them while it runs. The last test needs none of this and checks the path sorting by
// itself.
struct RecordingHost : IConversionHost {
    void OpenVamasDocument(const std::string& path) override { opened.push_back(path); }
    void MergeIntoNewDocument(const std::vector<std::string>& paths, bool byExpVariable, bool labels) override
    {
        merged = paths;
        by_variable = byExpVariable;
        row_labels = labels;
    }
    std::vector<std::string> opened;
    std::vector<std::string> merged;
    // Starts as true, the opposite of what the merge commands pass, so a false value afterwards
    // shows that the merge call was made.
    bool by_variable = true;
    bool row_labels = false;
};

class ConvertCommands : public ::testing::Test {
protected:
    // The desktop is a member and so is already built when this body runs. The destructor body
    // puts the environment's desktop back before the member is destroyed, so the global pointer is
    // not left dangling.
    ConvertCommands() { qx::SetDesktop(&desktop); }
    ~ConvertCommands() override { test::RestoreEnvironmentDesktop(); }

    std::vector<std::string> Names(const std::vector<std::string>& paths)
    {
        std::vector<std::string> out;
        for (const std::string& p : paths)
            out.push_back(p.substr(p.find_last_of('/') + 1));
        return out;
    }
    // Returns the first logged call of that kind, or null. The pointer leads into the member copy
    // of the log, so the next FindCall overwrites what it points to; fetch it again after each
    // run.
    const qx::DesktopCall* FindCall(const std::string& kind)
    {
        calls = desktop.Calls();
        for (const auto& call : calls)
            if (call.kind == kind)
                return &call;
        return nullptr;
    }

    CScopedSettings settings;
    qx::CHeadlessDesktop desktop;
    qxtest::CTempDir dir;
    CConvertDispatcher dispatcher;
    RecordingHost host;
    // Takes the dispatcher and the host by name from the members above, so it must stay declared
    // after them.
    CConvertCommands commands{dispatcher, host};
    std::vector<qx::DesktopCall> calls;
};

TEST_F(ConvertCommands, ConvertSortsWithoutRegardToCaseAndKeepsTheNames)
{
    // The empty entry in the selection must be dropped: three names reach the host, not four.
    desktop.QueueOpenFiles({dir.Write("B.vms", "x"), dir.Write("a.vms", "x"), "", dir.Write("C.vms", "x")});
    commands.ConvertFiles(0);
    // Byte order would give B, C, a; ignoring case puts a.vms first, and the original spelling is
    // kept.
    EXPECT_EQ(Names(host.opened), (std::vector<std::string>{"a.vms", "B.vms", "C.vms"}));
    const qx::DesktopCall* dialog = FindCall("OpenFiles");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text, "Convert to VAMAS file");
    EXPECT_EQ(dialog->caption, CConvertCommands::kConvertFilter);
}

TEST_F(ConvertCommands, ConvertedFilesOpenUnderTheirOutputName)
{
    std::string pairs;
    for (int i = 0; i < 8; ++i)
        pairs += std::to_string(i) + " 1\n";
    desktop.QueueOpenFiles({dir.Write("run.txt", pairs)});
    commands.ConvertFiles(0);
    EXPECT_EQ(Names(host.opened), (std::vector<std::string>{"run.txt.vms"}));
}

// The extension of a format that no reader converts yet, or "".
std::string UnsupportedExtension()
{
    // A row counts only when none of its readers has a run function; one built reader is enough to
    // pass over it.
    for (const auto& row : CConvertDispatcher::ExtensionTable())
        if (std::none_of(row.readers.begin(), row.readers.end(),
                         [](const CFormatReader* r) { return r->run != nullptr; }))
            return row.literals.front();
    return {};
}

TEST_F(ConvertCommands, AFailedConversionIsSaidAndItsFileStillOpened)
{
    // The document of a file that failed shows the read's complaint; the
    // reason of the failure is said once after the last file.
    desktop.QueueOpenFiles({dir.Write("b.sci", "x"), dir.Write("a.vms", "x")});
    commands.ConvertFiles(0);
    // The selection was queued as b, a, so this also shows that a failed file keeps its sorted
    // place.
    EXPECT_EQ(Names(host.opened), (std::vector<std::string>{"a.vms", "b.sci"}));
    const qx::DesktopCall* box = FindCall("MessageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.find("b.sci"), std::string::npos);

    const std::string extension = UnsupportedExtension();
    // With a built reader in each row there is nothing to try, and the second half is skipped.
    if (extension.empty())
        return;
    RecordingHost unsupported;
    CConvertCommands run{dispatcher, unsupported};
    // FindCall takes the first match, so the box of the first run has to be gone before the
    // second.
    desktop.Clear();
    desktop.QueueOpenFiles({dir.Write("m" + extension, "text")});
    run.ConvertFiles(0);
    EXPECT_EQ(Names(unsupported.opened), (std::vector<std::string>{"m" + extension}));
    box = FindCall("MessageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.find("not supported yet"), std::string::npos);
}

TEST_F(ConvertCommands, AnAvantageFolderFileSwitchesOpeningOff)
{
    desktop.QueueOpenFiles({dir.Write("a.vms", "x"), dir.Write("x.vvg", "x")});
    commands.ConvertFiles(0);
    // One .vvg file holds back the whole selection, including a.vms, which would open on its own.
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(ConvertCommands, MergingSortsByteWiseAndAsksAboutRowLabels)
{
    const struct {
        const char* name;
        // A pointer to member lets both commands go through the same checks, each with a different
        // answer to the row label question.
        void (CConvertCommands::*command)();
        qx::MsgAnswer answer;
    } cases[] = {
        {"convert and merge", &CConvertCommands::OnConvertAndMerge, qx::MsgAnswer::No},
        {"open and merge", &CConvertCommands::OnOpenAndMerge, qx::MsgAnswer::Yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost merging;
        CConvertCommands run{dispatcher, merging};
        desktop.Clear();
        desktop.QueueOpenFiles({dir.Write("B.vms", "x"), dir.Write("a.vms", "x"), dir.Write("C.vms", "x")});
        desktop.QueueAnswer(c.answer);
        (run.*c.command)();
        // Capitals have lower byte values than small letters (B is 66, C is 67, a is 97), so a.vms
        // comes last here, unlike in ConvertFiles.
        EXPECT_EQ(Names(merging.merged), (std::vector<std::string>{"B.vms", "C.vms", "a.vms"}));
        EXPECT_FALSE(merging.by_variable);
        EXPECT_EQ(merging.row_labels, c.answer == qx::MsgAnswer::Yes);
        const qx::DesktopCall* box = FindCall("MessageBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, "Transfer existing row labels?");
        EXPECT_EQ(box->buttons, qx::MsgButtons::YesNo);
    }
}

TEST_F(ConvertCommands, ConvertAndMergeStopsWhenAConversionFails)
{
    desktop.QueueOpenFiles({dir.Write("a.vms", "x"), dir.Write("b.sci", "x")});
    commands.OnConvertAndMerge();
    // The good a.vms is not merged alone, and nothing is opened either, whereas ConvertFiles still
    // opens a file that failed.
    EXPECT_TRUE(host.merged.empty());
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(ConvertCommands, OpenAndMergeOpensOneFileWithoutAsking)
{
    desktop.QueueOpenFiles({dir.Write("one.vms", "x")});
    commands.OnOpenAndMerge();
    EXPECT_EQ(Names(host.opened), (std::vector<std::string>{"one.vms"}));
    // With a single file there is nothing to merge, so the row label question must not appear.
    EXPECT_EQ(FindCall("MessageBox"), nullptr);
    const qx::DesktopCall* dialog = FindCall("OpenFiles");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text, "Merge VAMAS files");
    EXPECT_EQ(dialog->caption, CConvertCommands::kMergeFilter);
}

TEST_F(ConvertCommands, CancelDoesNothing)
{
    desktop.QueueCancel();
    commands.ConvertFiles(0);
    // Each command gets a cancel of its own, queued just before it runs.
    desktop.QueueCancel();
    commands.OnOpenAndMerge();
    EXPECT_TRUE(host.opened.empty());
    EXPECT_TRUE(host.merged.empty());
}

TEST(SortPaths, StableAndCaseBlindOnlyWhenAsked)
{
    std::vector<std::string> paths = {"b", "A", "a", "B", "c"};
    CConvertCommands::SortPaths(paths, true);
    // Ties keep their input order: A came before a, and b came before B.
    EXPECT_EQ(paths, (std::vector<std::string>{"A", "a", "b", "B", "c"}));
    CConvertCommands::SortPaths(paths, false);
    EXPECT_EQ(paths, (std::vector<std::string>{"A", "B", "a", "b", "c"}));
}

}  // namespace

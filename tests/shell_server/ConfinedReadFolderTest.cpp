// The private working copy of a folder a client named: what is copied and
// what is left out, a folder or link swapped in, the files written back
// through the folder checked at the start, and the copy removed afterwards.
#include "platform/AtomicFileWriter.h"
#include "platform/ConfinedFolders.h"
#include "platform/ConfinedReadFolder.h"
#include "platform/ConfinedWrites.h"
#include "platform/ProcessIdentity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace read_folder_test {

namespace fs = std::filesystem;

// A folder below `base`, removed with everything in it.
struct Folder {
    explicit Folder(const fs::path& base)
    {
        std::string pattern = (base / "quorxps-crf-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = fs::canonical(pattern).string();
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    std::string At(const std::string& name) const { return path + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const
    {
        fs::create_directories(fs::path(At(name)).parent_path());
        std::ofstream(At(name), std::ios::binary) << text;
        return At(name);
    }
    std::string path;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folders the copies are made from: the temporary folder's own file
// system (hard links), and another one where there is one (copies).
std::vector<fs::path> Bases()
{
    std::vector<fs::path> bases{fs::temp_directory_path()};
    if (access("/dev/shm", W_OK) == 0)
        bases.emplace_back("/dev/shm");
    return bases;
}

TEST(ConfinedReadFolder, CopiesTheFolderAndLeavesLinksOut)
{
    for (const fs::path& base : Bases()) {
        SCOPED_TRACE(base.string());
        Folder allowed(base), outside(base);
        ASSERT_FALSE(allowed.path.empty());
        outside.Write("secret.txt", "outside");
        outside.Write("deep/secret.txt", "outside");
        const std::string input = allowed.Write("data/run.dat", "1 2\n");
        allowed.Write("data/run.cal", "calibration");
        allowed.Write("data/sub/a.txt", "one level");
        allowed.Write("data/sub/sub2/b.txt", "two levels");
        allowed.Write("data/sub/sub2/sub3/c.txt", "three levels");
        fs::create_symlink(outside.At("secret.txt"), allowed.At("data/link.txt"));
        fs::create_directory_symlink(outside.At("deep"), allowed.At("data/linked"));
        const qx::CConfinedFolders folders({allowed.path});

        std::string work;
        {
            const qx::CConfinedReadFolder copy(folders, input);
            ASSERT_TRUE(copy.IsOpen()) << copy.GetError();
            work = fs::path(copy.Path()).parent_path().string();
            // The working folder keeps the folder's name, lies outside it, and only its user enters it.
            EXPECT_EQ(fs::path(work).filename(), "data");
            EXPECT_FALSE(folders.Contains(work));
            struct stat info {};
            ASSERT_EQ(stat(fs::path(work).parent_path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            const struct {
                const char* name;
                const char* text;  // null: not copied
            } cases[] = {
                {"run.dat", "1 2\n"},           {"run.cal", "calibration"},
                {"sub/a.txt", "one level"},     {"sub/sub2/b.txt", "two levels"},
                {"sub/sub2/sub3/c.txt", nullptr}, {"link.txt", nullptr},
                {"linked/secret.txt", nullptr},
            };
            for (const auto& c : cases) {
                const std::string copied = work + "/" + c.name;
                if (c.text == nullptr)
                    EXPECT_FALSE(fs::exists(fs::symlink_status(copied))) << c.name;
                else
                    EXPECT_EQ(ReadAll(copied), c.text) << c.name;
            }
        }
        EXPECT_FALSE(fs::exists(fs::path(work).parent_path())) << "the working copy stays behind";
    }
}

TEST(ConfinedReadFolder, RefusesWhatLeadsOutside)
{
    Folder allowed(fs::temp_directory_path()), outside(fs::temp_directory_path());
    outside.Write("run.dat", "outside");
    allowed.Write("data/run.dat", "inside");
    fs::create_symlink(outside.At("run.dat"), allowed.At("data/file-link.dat"));
    const qx::CConfinedFolders folders({allowed.path});
    // The folder swapped for a link after the path was checked.
    fs::rename(allowed.At("data"), allowed.At("moved"));
    fs::create_directory_symlink(outside.path, allowed.At("data"));
    const struct {
        std::string path;
        const char* error;
    } cases[] = {
        {allowed.At("data/run.dat"), "lies outside the allowed folders"},
        {allowed.At("moved/file-link.dat"), "is a symbolic link"},
        {allowed.At("moved/none.dat"), "does not exist"},
        {allowed.At("moved"), "is not a file"},
        {"relative/run.dat", "names no file"},
    };
    for (const auto& c : cases) {
        const qx::CConfinedReadFolder copy(folders, c.path);
        EXPECT_FALSE(copy.IsOpen()) << c.path;
        EXPECT_NE(copy.GetError().find(c.error), std::string::npos) << c.path << ": " << copy.GetError();
    }
}

TEST(ConfinedReadFolder, WritesBackWhatChangedThroughTheCheckedFolder)
{
    for (const fs::path& base : Bases()) {
        SCOPED_TRACE(base.string());
        Folder allowed(base), outside(base);
        const std::string input = allowed.Write("data/run.dat", "1 2\n");
        allowed.Write("data/old.vms", "old output");
        allowed.Write("data/sub/kept.txt", "kept");
        chmod(allowed.At("data/old.vms").c_str(), 0640);
        const qx::CConfinedFolders folders({allowed.path});
        struct stat kept_before {};
        ASSERT_EQ(stat(allowed.At("data/sub/kept.txt").c_str(), &kept_before), 0);

        qx::CConfinedReadFolder copy(folders, input);
        ASSERT_TRUE(copy.IsOpen()) << copy.GetError();
        const std::string work = fs::path(copy.Path()).parent_path().string();
        {
            // The readers write within the copy only.
            qx::CConfinedWrites scope(copy.WorkFolders());
            for (const auto& [name, text] : {std::pair{"run.vms", "new"}, std::pair{"old.vms", "replaced"},
                                             std::pair{"sub/more.vms", "in a subfolder"}}) {
                qx::CAtomicFileWriter out(work + "/" + name);
                ASSERT_TRUE(out.Open()) << out.GetError();
                out.Write(text);
                ASSERT_TRUE(out.Commit());
            }
            qx::CAtomicFileWriter escape(outside.At("escape.vms"));
            EXPECT_FALSE(escape.Open());
        }
        // Meanwhile the folder is moved and a link to another put in its place.
        fs::rename(allowed.At("data"), allowed.At("moved"));
        fs::create_directory_symlink(outside.path, allowed.At("data"));

        std::string placed;
        {
            qx::CConfinedWrites scope(folders);
            ASSERT_TRUE(copy.PutBack(work + "/run.vms", placed)) << copy.GetError();
        }
        EXPECT_EQ(placed, allowed.At("data/run.vms"));  // the name as it was checked
        EXPECT_EQ(ReadAll(allowed.At("moved/run.vms")), "new");
        EXPECT_EQ(ReadAll(allowed.At("moved/old.vms")), "replaced");
        EXPECT_EQ(ReadAll(allowed.At("moved/sub/more.vms")), "in a subfolder");
        EXPECT_EQ(fs::status(allowed.At("moved/old.vms")).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_FALSE(fs::exists(outside.At("run.vms")));
        EXPECT_FALSE(fs::exists(outside.At("escape.vms")));
        struct stat kept_after {};
        ASSERT_EQ(stat(allowed.At("moved/sub/kept.txt").c_str(), &kept_after), 0);
        EXPECT_EQ(kept_after.st_ino, kept_before.st_ino) << "an unchanged file was written again";

        // Outside the allowed folders by now: nothing is written back.
        fs::rename(allowed.At("moved"), outside.At("moved"));
        std::string again;
        qx::CConfinedWrites scope(folders);
        EXPECT_FALSE(copy.PutBack(work + "/run.vms", again));
        EXPECT_NE(copy.GetError().find("lies outside the allowed folders"), std::string::npos) << copy.GetError();
    }
}

}  // namespace read_folder_test

namespace read_folder_test {

// A working copy names the process that made it and carries its mark;
// making one removes the marked copies of this user whose process has ended
// (a conversion killed mid-way) and leaves every other folder of the
// temporary folder alone, a user's folder named like a copy among them.
TEST(ConfinedReadFolder, CopiesLeftByEndedProcessesGoWhenTheNextIsMade)
{
    const fs::path temporary = fs::temp_directory_path();
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string ended_id = std::to_string(child) + "-5";
    const std::string reused_id = std::to_string(getppid()) + "-1";
    // name, the mark's text (none: no mark), whether it goes
    struct Case {
        std::string name;
        std::optional<std::string> mark;
        bool goes;
    };
    const std::vector<Case> cases = {
        {"quorxps-convert-" + ended_id + "-aB3dE9", ended_id, true},
        {"quorxps-convert-" + reused_id + "-aB3dE9", reused_id, true},
        {"quorxps-convert-" + std::to_string(getppid()) + "-0-aB3dE9", std::to_string(getppid()) + "-0", false},
        {"quorxps-convert-aB3dE9", std::nullopt, false},
        // A user's folders: named like an ended copy, unmarked or marked by another.
        {"quorxps-convert-" + ended_id + "-backup", std::nullopt, false},
        {"quorxps-convert-" + ended_id + "-bB3dE9", reused_id, false},
    };
    for (const Case& c : cases) {
        fs::create_directories(temporary / c.name / "sub");
        std::ofstream(temporary / c.name / "sub" / "a.spe") << "x";
        if (c.mark)
            std::ofstream(temporary / c.name / ".quorxps-working-copy") << *c.mark;
    }
    // A mark that is a link to a file of the right text is no mark.
    const std::string linked = "quorxps-convert-" + ended_id + "-cB3dE9";
    fs::create_directories(temporary / linked);
    std::ofstream(temporary / linked / "text") << ended_id;
    fs::create_symlink("text", temporary / linked / ".quorxps-working-copy");

    Folder data(temporary);
    const std::string file = data.Write("run.spe", "data");
    const qx::CConfinedFolders folders({data.path});
    {
        const qx::CConfinedReadFolder copy(folders, file);
        ASSERT_TRUE(copy.IsOpen()) << copy.GetError();
        const std::string own = (temporary / ("quorxps-convert-" + qx::CProcessIdentity::Self() + "-")).string();
        EXPECT_EQ(copy.Path().rfind(own, 0), 0u) << copy.Path();
        for (const Case& c : cases)
            EXPECT_EQ(fs::exists(temporary / c.name / "sub" / "a.spe"), !c.goes) << c.name;
        EXPECT_TRUE(fs::exists(temporary / linked / "text"));
        // The copy itself carries the mark a later clean-up looks for.
        const fs::path root = fs::path(copy.Path()).parent_path().parent_path();
        std::ifstream mark(root / ".quorxps-working-copy");
        std::string text;
        std::getline(mark, text);
        EXPECT_EQ(text, qx::CProcessIdentity::Self());
    }
    for (const Case& c : cases)
        fs::remove_all(temporary / c.name);
    fs::remove_all(temporary / linked);
}

}  // namespace read_folder_test

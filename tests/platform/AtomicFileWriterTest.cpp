// The safe writer's edge cases: links written through, read-only targets
// refused, the mode kept, and temporary files of a killed writer removed.
#include "platform/AtomicFileWriter.h"
#include "platform/ProcessIdentity.h"

#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

using qx::CAtomicFileWriter;

namespace {

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Save(const std::string& path, const std::string& text, std::string* error = nullptr)
{
    CAtomicFileWriter writer(path);
    if (!writer.Open()) {
        if (error)
            *error = writer.GetError();
        return false;
    }
    writer.Write(text);
    return writer.Commit();
}

mode_t Mode(const std::string& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::vector<std::string> Names(const qxtest::CTempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dir.Path(""))))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The id of a process that has ended.
// The descriptors this process holds open.
int OpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

pid_t DeadProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

}  // namespace

TEST(AtomicFileWriter, SymbolicLinksAreWrittenThrough)
{
    qxtest::CTempDir dir;
    const std::string target = dir.Write("data.vms", "old");
    std::filesystem::create_directory(dir.Path("sub"));
    const std::string link = dir.Path("sub/link.vms");
    std::filesystem::create_symlink("../data.vms", link);
    ASSERT_TRUE(Save(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Content(target), "new");
    // A link to a file not yet there creates that file.
    const std::string dangling = dir.Path("dangling.vms");
    std::filesystem::create_symlink("made.vms", dangling);
    ASSERT_TRUE(Save(dangling, "made"));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(Content(dir.Path("made.vms")), "made");
}

TEST(AtomicFileWriter, ReadOnlyTargetsAreRefusedAndModesKept)
{
    qxtest::CTempDir dir;
    const std::string locked = dir.Write("locked.vms", "keep");
    chmod(locked.c_str(), 0444);
    CAtomicFileWriter writer(locked);
    EXPECT_FALSE(writer.Open());
    EXPECT_TRUE(writer.IsTargetReadOnly());
    EXPECT_EQ(Content(locked), "keep");
    EXPECT_EQ(Mode(locked), 0444u);

    const std::string shared = dir.Write("shared.vms", "old");
    chmod(shared.c_str(), 0660);
    ASSERT_TRUE(Save(shared, "new"));
    EXPECT_EQ(Mode(shared), 0660u);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"locked.vms", "shared.vms"}));
}

TEST(AtomicFileWriter, AMissingFolderIsReportedInWords)
{
    qxtest::CTempDir dir;
    std::string error;
    EXPECT_FALSE(Save(dir.Path("no/such/folder.vms"), "x", &error));
    EXPECT_EQ(error, "cannot create a file in " + dir.Path("no/such") + ": No such file or directory");
}

// A target that is no regular file is refused and stays what it was: a pipe
// (as a device would, were the program run as root), a folder, and a link to
// a pipe; nothing is left beside them.
TEST(AtomicFileWriter, TargetsThatAreNoRegularFileAreRefused)
{
    qxtest::CTempDir dir;
    const std::string pipe = dir.Path("pipe.vms");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.Path("folder.vms");
    std::filesystem::create_directory(folder);
    const std::string link = dir.Path("link.vms");
    std::filesystem::create_symlink(pipe, link);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {pipe, pipe + " is not a regular file"},
        {folder, folder + " is a folder"},
        {link, link + " is not a regular file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Save(c.path, "x", &error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
    struct stat info {};
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder.vms", "link.vms", "pipe.vms"}));
}

// A temporary file that a writer of this program left when its process
// ended goes at the next save into the folder; one that only carries such a
// name, or whose writer still runs, stays.
// Only the names the writer gives its temporary files count as temporary (a
// folder listing hides them); a look-alike of the user's stays a file.
TEST(AtomicFileWriter, OnlyTheWritersOwnNamesAreTemporary)
{
    const std::pair<const char*, bool> cases[] = {
        {".data.vms.qxsave-123-a1B2c3", true},  {".data.vms.qxsave-123-a1B_c3", false},
        {".data.vms.qxsave-123-a1B2c", false},  {".data.vms.qxsave-123-a1B2c3x", false},
        {"data.vms.qxsave-123-a1B2c3", false},  {".data.vms.qxsave--a1B2c3", false},
        {".data.vms.qxsave-123a1B2c3", false},  {".data.vms", false},
    };
    for (const auto& [name, temporary] : cases)
        EXPECT_EQ(qx::CAtomicFileWriter::IsTemporaryName(name), temporary) << name;
}

TEST(AtomicFileWriter, TemporaryFilesOfEndedWritersGoOnTheNextSave)
{
    qxtest::CTempDir dir;
    const std::string dead_pid = std::to_string(DeadProcess());
    const std::string parent = std::to_string(getppid());
    const struct {
        std::string name;
        std::string maker;  // the mark; empty: none
        bool stays;
    } files[] = {
        {".data.vms.qxsave-" + dead_pid + "-a1B2c3", dead_pid + "-7", false},
        {".data.vms.qxsave-" + parent + "-b1B2c3", parent + "-1", false},  // the id now another process's
        {".data.vms.qxsave-" + parent + "-a1B2c3", parent + "-0", true},   // its writer may run
        {".data.vms.qxsave-" + dead_pid + "-c1B2c3", "", true},            // not this program's
        {".data.vms.qxsave-" + dead_pid + "-d1B2c3", parent + "-0", true},  // marked for another id
        {".data.vms.qxsave-12x-a1B2c3", dead_pid + "-7", true},
    };
    for (const auto& f : files) {
        const std::string path = dir.Write(f.name, std::string(1000, 'x'));
        if (!f.maker.empty()) {
            ASSERT_EQ(setxattr(path.c_str(), "user.quorxps.temporary", f.maker.data(), f.maker.size(), 0), 0);
        }
    }

    // While a save runs its own temporary file carries the mark.
    const int descriptors = OpenDescriptors();
    CAtomicFileWriter writer(dir.Path("data.vms"));
    ASSERT_TRUE(writer.Open());
    const std::string own = ".data.vms.qxsave-" + std::to_string(getpid()) + "-";
    std::vector<std::string> left = {"data.vms"};
    std::vector<std::string> running;
    for (const std::string& name : Names(dir)) {
        const bool listed = std::any_of(std::begin(files), std::end(files), [&](const auto& f) { return f.name == name; });
        if (!listed)
            running.push_back(name);
    }
    ASSERT_EQ(running.size(), 1u);
    EXPECT_TRUE(running[0].starts_with(own) && running[0].size() == own.size() + 6) << running[0];
    char mark[64] = {};
    EXPECT_GT(getxattr(dir.Path(running[0]).c_str(), "user.quorxps.temporary", mark, sizeof mark - 1), 0);
    EXPECT_EQ(std::string(mark), qx::CProcessIdentity::Self());
    writer.Write("new");
    ASSERT_TRUE(writer.Commit());
    for (const auto& f : files)
        if (f.stays)
            left.push_back(f.name);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(dir), left);
    EXPECT_LT(getxattr(dir.Path("data.vms").c_str(), "user.quorxps.temporary", mark, sizeof mark), 0)
        << "the file written keeps no mark";
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the files looked at are closed again";
}

TEST(AtomicFileWriter, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode)
{
    qxtest::CTempDir dir;
    const mode_t old_mask = umask(027);
    const bool made = Save(dir.Path("new.vms"), "new");
    const std::string kept = dir.Write("kept.vms", "old");
    chmod(kept.c_str(), 0604);
    const bool replaced = Save(kept, "new");
    umask(old_mask);
    ASSERT_TRUE(made);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Mode(dir.Path("new.vms")), 0640u);
    EXPECT_EQ(Mode(kept), 0604u);
}

// A writer with a source keeps a file of the target's name that another
// source wrote, or none: its text goes to the first free "<stem>-N".
TEST(AtomicFileWriter, ASourcedWriterKeepsUnrelatedFiles)
{
    qxtest::CTempDir dir;
    const auto save = [](const std::string& path, const std::string& source, const std::string& text) {
        CAtomicFileWriter writer(path);
        writer.SetSource(source, true);
        if (!writer.Open())
            return std::string("(not opened)");
        writer.Write(text);
        return writer.Commit() ? writer.GetWrittenPath() : std::string("(not committed)");
    };
    const std::string target = dir.Path("x.vms");
    // A file of the name made by the user stays; the text goes beside it,
    // to the first name that is free.
    dir.Write("x.vms", "user's");
    dir.Write("x-1.vms", "user's too");
    EXPECT_EQ(save(target, "from a.spe", "first"), dir.Path("x-2.vms"));
    EXPECT_EQ(Content(target), "user's");
    EXPECT_EQ(Content(dir.Path("x-1.vms")), "user's too");
    // A read-only file of the name does not stop another source either.
    chmod(target.c_str(), 0444);
    EXPECT_EQ(save(target, "from b.spe", "other"), dir.Path("x-3.vms"));
    chmod(target.c_str(), 0644);
    // A file already holding the very bytes is left as it is.
    EXPECT_EQ(save(target, "from a.spe", "user's"), target);

    // What a source wrote, the same source replaces, also beside a kept file.
    const std::string own = dir.Path("own.vms");
    EXPECT_EQ(save(own, "from b.spe", "one"), own);
    if (CAtomicFileWriter::GetSource(own).empty())
        GTEST_SKIP() << "the file system keeps no extended attributes";
    EXPECT_EQ(save(target, "from a.spe", "changed"), dir.Path("x-2.vms"));
    EXPECT_EQ(Content(dir.Path("x-2.vms")), "changed");
    EXPECT_EQ(CAtomicFileWriter::GetSource(own), "from b.spe");
    EXPECT_EQ(save(own, "from b.spe", "two"), own);
    EXPECT_EQ(Content(own), "two");
    // Another source does not.
    EXPECT_EQ(save(own, "from c.spe", "three"), dir.Path("own-1.vms"));
    EXPECT_EQ(Content(own), "two");
    // A plain save leaves no source on the file it writes.
    ASSERT_TRUE(Save(own, "saved"));
    EXPECT_EQ(CAtomicFileWriter::GetSource(own), "");
}

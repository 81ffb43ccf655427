// The safe writer's edge cases: links written through, read-only targets
// refused, the mode kept, and temporary files of a killed writer removed.
#include "platform/AtomicFileWriter.h"

#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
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

TEST(AtomicFileWriter, TemporaryFilesOfEndedWritersGoOnTheNextSave)
{
    qxtest::CTempDir dir;
    const std::string dead = ".data.vms.qxsave-" + std::to_string(DeadProcess()) + "-a1B2c3";
    const std::string alive = ".data.vms.qxsave-" + std::to_string(getppid()) + "-a1B2c3";
    const std::string other = ".data.vms.qxsave-12x-a1B2c3";
    for (const std::string& name : {dead, alive, other})
        dir.Write(name, std::string(1000, 'x'));
    EXPECT_TRUE(CAtomicFileWriter::IsTemporaryName(dead));
    EXPECT_FALSE(CAtomicFileWriter::IsTemporaryName(other));
    EXPECT_FALSE(CAtomicFileWriter::IsTemporaryName("data.vms"));

    // While a save runs its own temporary file carries the mark.
    CAtomicFileWriter writer(dir.Path("data.vms"));
    ASSERT_TRUE(writer.Open());
    int marked = 0;
    for (const std::string& name : Names(dir))
        marked += CAtomicFileWriter::IsTemporaryName(name) ? 1 : 0;
    EXPECT_EQ(marked, 2) << "the running save's and the live writer's; the dead writer's is gone";
    writer.Write("new");
    ASSERT_TRUE(writer.Commit());
    std::vector<std::string> left = {alive, other, "data.vms"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(dir), left);
}

// Paths from outside confined to folders: every way a path can lead out
// (dot-dot, absolute paths, links to folders and to files not yet there,
// link chains and loops) against the ways that stay in; a link put in after
// the check; and writes and reads checked on the open folder.
#include "platform/AtomicFileWriter.h"
#include "platform/ConfinedFolders.h"
#include "platform/ConfinedRead.h"
#include "platform/ConfinedWrites.h"

#include "../support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Confined : ::testing::Test {
    Confined()
    {
        fs::create_directory(dir.Path("sub"));
        dir.Write("sub/file.txt", "x");
        fs::create_symlink(outside.Path(""), dir.Path("out-folder"));
        fs::create_symlink(outside.Path("new.txt"), dir.Path("out-dangling"));
        fs::create_symlink("sub/new.txt", dir.Path("in-dangling"));
        fs::create_symlink("in-dangling", dir.Path("chain"));
        fs::create_symlink("loop-b", dir.Path("loop-a"));
        fs::create_symlink("loop-a", dir.Path("loop-b"));
    }
    // The path the folders give, relative to the allowed folder; "-" when refused.
    std::string Resolved(const std::string& path) const
    {
        const std::string resolved = folders.Resolve(path);
        if (resolved.empty())
            return "-";
        const std::string root = fs::canonical(dir.Path("")).string();
        return resolved.rfind(root, 0) == 0 ? resolved.substr(root.size()) : "outside:" + resolved;
    }
    qxtest::CTempDir dir;
    qxtest::CTempDir outside;
    qx::CConfinedFolders folders{{dir.Path("")}};
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(Confined, PathsResolveWithinOrNotAtAll)
{
    const struct {
        std::string path;
        const char* resolved;
    } cases[] = {
        {dir.Path("sub/file.txt"), "/sub/file.txt"},
        {dir.Path("sub/new.txt"), "/sub/new.txt"},                  // not there yet
        {dir.Path("new/deeper/x.vms"), "/new/deeper/x.vms"},        // folders not there yet
        {dir.Path("sub/../sub/file.txt"), "/sub/file.txt"},
        {dir.Path("in-dangling"), "/sub/new.txt"},                  // a link to a file not there yet
        {dir.Path("chain"), "/sub/new.txt"},
        {dir.Path(""), ""},                                         // the folder itself
        {dir.Path("../x.vms"), "-"},
        {dir.Path("sub/../../x.vms"), "-"},
        {dir.Path("new/../../x.vms"), "-"},
        {outside.Path("x.vms"), "-"},
        {"/etc/passwd", "-"},
        {dir.Path("out-folder/x.vms"), "-"},
        {dir.Path("out-dangling"), "-"},                            // a link out to a file not there yet
        {dir.Path("loop-a"), "-"},
        {dir.Path("sub/file.txt/x"), "-"},                          // a file as a folder
        {dir.Path("sub/file.txt") + std::string(1, '\0') + "/../../x", "-"},
        {"", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resolved(c.path), c.resolved) << c.path;
    // No folder (or one that does not exist): nothing is allowed.
    EXPECT_EQ(qx::CConfinedFolders().Resolve(dir.Path("sub/file.txt")), "");
    EXPECT_TRUE(qx::CConfinedFolders({dir.Path("missing")}).IsEmpty());
}

TEST_F(Confined, ALinkPutInAfterTheCheckIsNoticed)
{
    const std::string resolved = folders.Resolve(dir.Path("sub/file.txt"));
    ASSERT_FALSE(resolved.empty());
    EXPECT_TRUE(folders.StillResolves(resolved));
    fs::rename(dir.Path("sub"), dir.Path("was-sub"));
    fs::create_symlink(outside.Path(""), dir.Path("sub"));
    EXPECT_FALSE(folders.StillResolves(resolved));

    const int fd = open(dir.Path("sub").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(folders.ContainsDescriptor(fd));
    close(fd);
    const int inside = open(dir.Path("was-sub").c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_TRUE(folders.ContainsDescriptor(inside));
    close(inside);
}

TEST_F(Confined, WritesAreCheckedOnTheOpenFolder)
{
    const auto save = [](const std::string& path, std::string* error = nullptr) {
        qx::CAtomicFileWriter writer(path);
        if (!writer.Open()) {
            if (error)
                *error = writer.GetError();
            return false;
        }
        writer.Write("new");
        return writer.Commit();
    };
    // A stale temporary file of a writer that ended, in the outside folder.
    const std::string stale = outside.Write(".x.qxsave-999999999-a1B2c3", "old");
    const std::string checked = folders.Resolve(dir.Path("sub/report.txt"));
    {
        qx::CConfinedWrites confined(folders);
        EXPECT_TRUE(save(checked));
        EXPECT_EQ(FileText(dir.Path("sub/report.txt")), "new");
        std::string error;
        EXPECT_FALSE(save(dir.Path("out-dangling"), &error));
        EXPECT_EQ(error, dir.Path("out-dangling") + " is a symbolic link");
        EXPECT_FALSE(save(dir.Path("in-dangling")));  // resolved first by the caller, never here
        EXPECT_FALSE(save(outside.Path("x.txt"), &error));
        EXPECT_EQ(error, outside.Path("x.txt") + " lies outside the allowed folders");
        // The checked folder becomes a link out before the write.
        fs::rename(dir.Path("sub"), dir.Path("was-sub"));
        fs::create_symlink(outside.Path(""), dir.Path("sub"));
        EXPECT_FALSE(save(checked));
    }
    EXPECT_FALSE(fs::exists(outside.Path("new.txt")));
    EXPECT_FALSE(fs::exists(outside.Path("report.txt")));
    EXPECT_TRUE(fs::exists(stale)) << "the outside folder was cleaned";
    // Outside a scope, links are written through as before.
    EXPECT_TRUE(save(dir.Path("out-dangling")));
    EXPECT_EQ(FileText(outside.Path("new.txt")), "new");
}

}  // namespace

namespace {

TEST_F(Confined, ReadsAreCheckedOnTheOpenFolder)
{
    const auto read = [](const std::string& path) {
        const qx::CConfinedRead source(path);
        return source.Path().empty() ? std::string("-") : FileText(source.Path());
    };
    outside.Write("file.txt", "secret");
    ::mkfifo(dir.Path("pipe").c_str(), 0600);
    fs::create_symlink("file.txt", dir.Path("sub/link.txt"));
    const std::string checked = folders.Resolve(dir.Path("sub/file.txt"));
    {
        qx::CConfinedWrites confined(folders);
        const struct {
            std::string path;
            std::string text;
        } cases[] = {
            {checked, "x"},
            {dir.Path("sub/link.txt"), "-"},      // a link in its place is not followed
            {dir.Path("out-folder/file.txt"), "-"},
            {outside.Path("file.txt"), "-"},
            {dir.Path("sub"), "-"},               // a folder
            {dir.Path("pipe"), "-"},              // not a regular file: not waited on
            {dir.Path("sub/missing.txt"), "-"},
            {"", "-"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(read(c.path), c.text) << c.path;
        // The checked folder becomes a link out before the read, or after it
        // was opened.
        const qx::CConfinedRead opened(checked);
        fs::rename(dir.Path("sub"), dir.Path("was-sub"));
        fs::create_symlink(outside.Path(""), dir.Path("sub"));
        EXPECT_EQ(read(checked), "-");
        ASSERT_FALSE(opened.Path().empty());
        EXPECT_EQ(FileText(opened.Path()), "x");
    }
    // Outside a scope the path is read as it is.
    EXPECT_EQ(read(checked), "secret");
}

}  // namespace

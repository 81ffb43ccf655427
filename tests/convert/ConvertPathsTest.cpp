// Folder and search pattern of a path; names read from files kept inside
// their folder.
#include "convert/ConvertPaths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Checks the path helpers with both separators and with names that try to leave their folder. The
// helpers work on strings, except that resolving a name also looks at the files present in the
// folder.
TEST(GetFolderSearchMask, SplitsFolderAndPattern)
{
    struct Case {
        const char* path;
        bool ok;
        const char* folder;
        const char* pattern;
    };
    // A dot in a folder name is enough, so run.1\file is accepted while data\noextension is
    // refused. The pattern keeps the separator of the path.
    const Case cases[] = {
        {"C:\\data\\run1\\a.vms", true, "C:\\data\\run1", "C:\\data\\run1\\*"},
        {"/data/run1/a.vms", true, "/data/run1", "/data/run1/*"},
        {"a.vms", false, "", ""},
        {"C:\\data\\noextension", false, "", ""},
        {"C:\\data\\run.1\\file", true, "C:\\data\\run.1", "C:\\data\\run.1\\*"},
        {"C:\\data\\set.1\\", true, "C:\\data\\set.1", "C:\\data\\set.1\\*"},
        {".\\x", false, "", ""},
        {"\\x.y", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        // The old text shows that a refused path empties both outputs.
        std::string pattern = "old", folder = "old";
        EXPECT_EQ(qx::GetFolderSearchMask(c.path, pattern, folder), c.ok) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(pattern, c.pattern) << c.path;
    }
}

TEST(ConvertPaths, PartsAcceptBothSeparators)
{
    EXPECT_EQ(qx::FileNamePart("C:\\a\\b.txt"), "b.txt");
    EXPECT_EQ(qx::FileNamePart("/a/b.txt"), "b.txt");
    EXPECT_EQ(qx::FolderPart("/a.d/b"), "/a.d");
    // The dot belongs to the folder, so the file has no extension.
    EXPECT_EQ(qx::ExtensionPart("/a.d/b"), "");
    EXPECT_EQ(qx::ExtensionPart("/a/b.tar.TXT"), ".TXT");
}

TEST(ResolveNameInFolder, StaysInsideTheFolderAndIgnoresCase)
{
    qxtest::CTempDir dir;
    dir.Write("Image_001.TIF", "x");
    const std::string folder = dir.Path("");
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(qx::ResolveNameInFolder(dir.Path("."), "image_001.tif"), dir.Path("./Image_001.TIF").substr(0)) ;
    // Only the last part of the name survives, even when no such file exists.
    EXPECT_EQ(qx::FileNamePart(qx::ResolveNameInFolder(dir.Path("."), "..\\..\\etc\\passwd")), "passwd");
    EXPECT_EQ(qx::FolderPart(qx::ResolveNameInFolder(dir.Path("."), "../../etc/passwd")), dir.Path("."));
    EXPECT_EQ(qx::ResolveNameInFolder(dir.Path("."), ".."), "");
    EXPECT_EQ(qx::ResolveNameInFolder(dir.Path("."), "  "), "");
}

}  // namespace

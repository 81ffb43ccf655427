// A file read whole: its bytes as stored, none for a folder, a failure for
// a file that does not open.
#include "platform/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileBytes, AFileReadsWholeAFolderGivesNothingAMissingFileFails)
{
    const qxtest::CTempDir dir;
    const std::string stored = std::string("line\r\n\0binary\xff", 14) + std::string(70000, 'x');
    const struct {
        std::string path;
        bool opens;
        std::string bytes;
    } cases[] = {
        {dir.Write("data.bin", stored), true, stored},
        {dir.Write("empty.bin", ""), true, ""},
        {dir.Path(""), true, ""},
        {dir.Path("missing.bin"), false, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(qx::ReadFileBytes(c.path, bytes), c.opens) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
}

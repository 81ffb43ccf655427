// Library files loaded through the user's cache: a file unchanged since it
// was read loads its cached copy; a changed file, a damaged copy or a cache
// that cannot be written leave the load as a plain read gives it.
#include "elements/ElementLib.h"
#include "elements/ElementTestSupport.h"
#include "elements/LibraryCache.h"
#include "platform/DesktopReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using eltest::ReadFile;
using eltest::TempDir;

// Two entries; the first's line shape is quoted, the second has a misc text.
const char* const kLibrary = "2\n"
                             "C\t1s\tC 1s\t1.5e+03\tBE\t284.6\t1.2\t\"GL(30)\"\t1\tAl\t\t\n"
                             "O\tKLL\tO KLL\t0.25\tKE\t509.7\t3\tGL(50)\t2.93\tMg\tdoublet(1, 0.5, 1)\t\n";

// Reads the file without the cache and serves as the reference for the cached loads. A result
// other than 1 is recorded as a failure, but the library is still returned, so the comparisons
// that follow also run.
CElementLib ReadPlain(const std::string& path)
{
    CElementLib lib;
    lib.SetReporter(qx::DesktopReporter());
    EXPECT_EQ(lib.LoadLibrary(path), 1);
    return lib;
}

// The size check comes first and leaves this helper on a mismatch, so the loop cannot index past
// the shorter list. The caller carries on after that, as a fatal check only ends the function it
// stands in.
void ExpectSameLibrary(const CElementLib& got, const CElementLib& want)
{
    EXPECT_EQ(got.GetFileFormat(), want.GetFileFormat());
    ASSERT_EQ(got.m_entries.size(), want.m_entries.size());
    for (std::size_t i = 0; i < got.m_entries.size(); ++i) {
        const CElLibEntry& a = got.m_entries[i];
        const CElLibEntry& b = want.m_entries[i];
        EXPECT_TRUE(a == b) << i;
        EXPECT_EQ(a.m_line_shape, b.m_line_shape) << i;
        EXPECT_EQ(a.m_misc, b.m_misc) << i;
        EXPECT_EQ(a.m_value, b.m_value) << i;
        EXPECT_EQ(a.m_kind, b.m_kind) << i;
    }
}

TEST(LibraryCache, AFileUnchangedSinceItWasReadLoadsItsCachedCopy)
{
    TempDir dir;
    // Must be set before the first cached load and before CachePath is asked, so that both use a
    // cache inside the temporary folder and not the user's own.
    const qxtest::CScopedEnv home("XDG_CACHE_HOME", dir.Path("cache").c_str());
    qx::CHeadlessDesktopScope desktop;
    const std::string path = dir.Write("own.lib", kLibrary);
    const CElementLib plain = ReadPlain(path);

    CElementLib first;
    first.SetReporter(qx::DesktopReporter());
    ASSERT_EQ(first.LoadLibraryCached(path), 1);
    ExpectSameLibrary(first, plain);
    const std::string cache = CLibraryCache::CachePath(path);
    // rfind with position 0 only tries a match at the start, so a result of 0 means that the cache
    // path begins with this folder.
    ASSERT_EQ(cache.rfind(dir.Path("cache/QuorXPS/libraries/"), 0), 0u) << cache;
    ASSERT_TRUE(std::filesystem::exists(cache));

    // The same bytes in the file's place with its size, time and inode: the
    // cached copy answers, so what the file now says is not read.
    struct stat before {};
    // Taken before the file is rewritten, because the write changes the times that are put back
    // below.
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::string other = kLibrary;
    // Both names have four characters, so the size stays the same. The match is the name field, as
    // the element and transition before it are separated by a TAB and not a space.
    other.replace(other.find("C 1s"), 4, "X 9z");
    eltest::TempDir::WriteFile(path, other);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    CElementLib second;
    second.SetReporter(qx::DesktopReporter());
    ASSERT_EQ(second.LoadLibraryCached(path), 1);
    ExpectSameLibrary(second, plain);
    EXPECT_TRUE(desktop->Messages().empty());

    // Into a library that holds entries already, the file is read and appended.
    ASSERT_EQ(second.LoadLibraryCached(path), 1);
    // Two entries from the cached copy and two read from the file now. Entry 2 is the first
    // appended one, and its new name shows that it came from the file and not from the copy.
    ASSERT_EQ(second.m_entries.size(), 4u);
    EXPECT_EQ(second.m_entries[2].m_name, "X 9z");
}

TEST(LibraryCache, AChangedFileADamagedCopyOrNoCacheReadsTheFileAfresh)
{
    // Each change gets both paths and spoils either the file or its copy. It runs after a first
    // load has made the copy.
    struct Case {
        const char* name;
        void (*change)(const std::string& file, const std::string& cache);
    };
    const Case cases[] = {
        {"the file rewritten",
         [](const std::string& file, const std::string&) {
             std::string text = kLibrary;
             // The third entry makes the file longer, so the change shows in its size even if both
             // writes fall within one step of the file clock.
             text += "N\t1s\tN 1s\t0\tBE\t399\t1\tGL(30)\t1.8\tAl\t\t\n";
             eltest::TempDir::WriteFile(file, text);
         }},
        {"the copy cut short",
         [](const std::string&, const std::string& cache) {
             std::filesystem::resize_file(cache, std::filesystem::file_size(cache) - 9);
         }},
        {"a byte of the copy changed",
         [](const std::string&, const std::string& cache) {
             std::string bytes = ReadFile(cache);
             // Flips one bit in the middle of the copy. The length stays the same, so the size of
             // the copy alone cannot reveal this damage.
             bytes[bytes.size() / 2] ^= 0x20;
             eltest::TempDir::WriteFile(cache, bytes);
         }},
        {"the copy empty", [](const std::string&, const std::string& cache) { eltest::TempDir::WriteFile(cache, ""); }},
        {"the cache folder a file",
         [](const std::string&, const std::string& cache) {
             // With a plain file where the folder should be, a copy can be neither read nor
             // written, so both passes below have to take the entries from the library file.
             const std::filesystem::path folder = std::filesystem::path(cache).parent_path();
             std::filesystem::remove_all(folder);
             eltest::TempDir::WriteFile(folder.string(), "not a folder");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const qxtest::CScopedEnv home("XDG_CACHE_HOME", dir.Path("cache").c_str());
        qx::CHeadlessDesktopScope desktop;
        const std::string path = dir.Write("own.lib", kLibrary);
        CElementLib first;
        first.SetReporter(qx::DesktopReporter());
        ASSERT_EQ(first.LoadLibraryCached(path), 1);
        const std::string cache = CLibraryCache::CachePath(path);
        ASSERT_TRUE(std::filesystem::exists(cache));
        c.change(path, cache);
        // Read after the change, so that the expected content is what the file holds now: three
        // entries in the first case, two in the others.
        const CElementLib plain = ReadPlain(path);
        for (int pass = 0; pass < 2; ++pass) {  // read afresh, then from the copy made again where it can be
            CElementLib again;
            again.SetReporter(qx::DesktopReporter());
            ASSERT_EQ(again.LoadLibraryCached(path), 1) << pass;
            ExpectSameLibrary(again, plain);
        }
        EXPECT_TRUE(desktop->Messages().empty());
    }
}

TEST(LibraryCache, AFileThatDoesNotReadLeavesNoCopy)
{
    TempDir dir;
    const qxtest::CScopedEnv home("XDG_CACHE_HOME", dir.Path("cache").c_str());
    qx::CHeadlessDesktopScope desktop;
    // One complete format 0 group followed by an empty line, which starts a second group that
    // never gets its lines. The load fails although one entry was complete, and such a partial
    // result must not be cached.
    const std::string path = dir.Write("broken.lib", "0\nC\n1s\nC 1s\n0\nBE\n284.8\n1\nGL(30)\n1\nAl\n\n");
    CElementLib lib;
    lib.SetReporter(qx::DesktopReporter());
    EXPECT_EQ(lib.LoadLibraryCached(path), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"File : Input format error"});
    EXPECT_FALSE(std::filesystem::exists(CLibraryCache::CachePath(path)));
    CElementLib missing;
    missing.SetReporter(qx::DesktopReporter());
    EXPECT_EQ(missing.LoadLibraryCached(dir.Path("none.lib")), 0);
    EXPECT_FALSE(std::filesystem::exists(CLibraryCache::CachePath(dir.Path("none.lib"))));
}

}  // namespace

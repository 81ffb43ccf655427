// Montreal ".mtl" files: windows by sets, source from the header, the
// written file read back.
#include "formats/lab/MontrealFile.h"

#include "LabFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// W windows, N sets; window k runs from 295 to 280 over `points` points.
std::string Montreal(int w, int n, const std::string& source = "Al K alpha", int points = 4,
                     const std::string& data_line = "")
{
    std::string t = "Title: run 5\nSource: " + source + "\nAnode: 15 kV\nWindows: " + std::to_string(w) +
                    "\nSets: " + std::to_string(n) + "\nDate: 2020-01-02\nTime: 10:00\n";
    for (int k = 0; k < w; ++k)
        t += "WINDOW " + std::to_string(k + 1) + "\nName: name" + std::to_string(k + 1) +
             "\nFirst: -295\nSecond: 280\nThird: 0.1\nPoints: " + std::to_string(points) + "\n";
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < w; ++k) {
            t += "Data of window\n";
            for (int i = 0; i < points; ++i)
                t += (i == 1 && !data_line.empty()) ? data_line + "\n"
                                                    : std::to_string(295 - i) + " " + std::to_string(100 * j + 10 * k + i) + "\n";
        }
    return t;
}

// `text` up to the `n`-th occurrence of `key` (counted from 1).
std::string CutBefore(const std::string& text, const std::string& key, int n)
{
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i)
        at = text.find(key, i == 0 ? 0 : at + 1);
    return text.substr(0, at);
}

class Montreal_ : public ::testing::Test {
protected:
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
};

TEST_F(Montreal_, WindowsBySetsRoundTrip)
{
    std::string path = dir.Write("run.mtl", Montreal(2, 3));
    const std::string input = labtest::Bytes(path);
    CMontrealFile reader(ShownReporter());
    ASSERT_EQ(reader.Convert(path), 1);
    EXPECT_EQ(path, dir.Path("run.vms"));
    EXPECT_EQ(labtest::Bytes(dir.Path("run.mtl")), input);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    const char* ids[] = {"name1:1", "name2:2", "name1:3", "name2:4", "name1:5", "name2:6"};
    for (int b = 0; b < 6; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.GetBlockIdentifier(), ids[b]);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), b / 2);
        EXPECT_NEAR(block.GetAbscissaStart(), 1486.6 - 295, 1e-9);
        EXPECT_DOUBLE_EQ(block.GetAbscissaIncrement(), 5.0);
        // The last point repeats the one before it.
        const double base = 100 * (b / 2) + 10 * (b % 2);
        EXPECT_EQ(labtest::Values(block), (std::vector<double>{base, base + 1, base + 2, base + 2}));
    }
    EXPECT_EQ(file->GetBlock(0)->m_analysis_source_label, "Al");
    labtest::ExpectXyconvAgrees(path, *file);
}

TEST_F(Montreal_, SourcesNanAndFailures)
{
    std::string huge = Montreal(1, 1);
    huge.replace(huge.find("Points: 4"), 9, "Points: 2000000000");
    struct Case {
        std::string text;
        int result;
        const char* label;
        // Why a failing file writes nothing: where and what is wrong, or that
        // it holds no spectrum.
        std::string why;
    } cases[] = {
        {Montreal(1, 1, "Mg K alpha"), 1, "Mg", ""},
        {Montreal(1, 1, "Magnesium"), 1, "Al", ""},
        {Montreal(1, 1, "Al and Mg"), 1, "Al", ""},
        {Montreal(1, 1, "Al", 4, "290 NAN"), 1, "Al", ""},
        {Montreal(1, 1, "Al", 4, "290 x"), 0, nullptr, "case.mtl: line 16: the data line is not two numbers"},
        {Montreal(1, 1, "Al", 4, "290"), 0, nullptr, "case.mtl: line 16: the data line is not two numbers"},
        {Montreal(1, 1).substr(0, Montreal(1, 1).size() - 3), 0, nullptr,
         "case.mtl: line 18: the data line is not two numbers"},
        // A point count beyond what the file holds is refused with its line.
        {huge, 0, nullptr,
         "case.mtl: line 14: window 1 (\"name1\") gives 2000000000 points, more than the rest of the file, " +
             std::to_string(huge.size() - huge.find("Data of window") - 15) + " bytes, can hold"},
        {Montreal(0, 1), 0, nullptr, "case.mtl: line 4: it gives 0 windows, where a file holds 1 to 1000"},
        {Montreal(1, 1, "Al", 0), 0, nullptr, "case.mtl: line 13: a window needs at least one point"},
        {"Title: cut\nSource: Al\nAnode: x\nWindows: two\n", 0, nullptr,
         "case.mtl: line 4: the value after the colon is not a number"},
        {"Title: cut\nSource: Al\n", 0, nullptr, "no spectra"},  // ends inside the header: nothing written
        {Montreal(1, 0), 0, nullptr, "no spectra"},                 // no sets
        {CutBefore(Montreal(2, 1), "Data of window", 1), 0, nullptr, "no spectra"},
        {CutBefore(Montreal(2, 50), "Data of window", 3), 1, "Al", ""},  // ends early: the blocks reached
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string path = dir.Write("case.mtl", c.text);
        CMontrealFile reader(ShownReporter());
        const std::size_t shown = desktop->Messages().size();
        EXPECT_EQ(reader.Convert(path), c.result);
        if (c.result == 0) {
            EXPECT_FALSE(std::filesystem::exists(dir.Path("case.vms")));
            ASSERT_EQ(desktop->Messages().size(), shown + 1);
            EXPECT_EQ(desktop->Messages().back(), c.why == "no spectra"
                                                      ? path + " holds no complete data section, so no VAMAS file was written"
                                                      : c.why + ", so no VAMAS file was written");
            continue;
        }
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetBlock(0)->m_analysis_source_label, c.label);
        if (c.text.find("NAN") != std::string::npos) {
            EXPECT_EQ(labtest::Values(*file->GetBlock(0))[1], 0.0);
        }
        std::filesystem::remove(dir.Path("case.vms"));
    }
}

// A file that ends before the data sections its header announces writes
// those it holds and says that the others are missing.
TEST_F(Montreal_, CutBeforeItsLastSetsSaysSo)
{
    std::string path = dir.Write("cut.mtl", CutBefore(Montreal(2, 50), "Data of window", 4));
    CMontrealFile reader(ShownReporter());
    ASSERT_EQ(reader.Convert(path), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumberOfBlocks(), 3);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"cut.mtl: the file ends after 3 of the 100 data sections its header announces "
                                       "(2 windows in 50 sets), so only those are written"});
    // A whole file says nothing.
    desktop->Clear();
    path = dir.Write("whole.mtl", Montreal(2, 3));
    ASSERT_EQ(CMontrealFile(ShownReporter()).Convert(path), 1);
    EXPECT_TRUE(desktop->Messages().empty());
}

// A file that only lacks its last line feed converts whole, and the
// person is told that its last value may be cut.
TEST_F(Montreal_, LastLineWithoutItsLineFeed)
{
    std::string text = Montreal(1, 2);
    text.pop_back();
    std::string path = dir.Write("run.mtl", text);
    CMontrealFile reader(ShownReporter());
    ASSERT_EQ(reader.Convert(path), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(labtest::Values(*file->GetBlock(1)), (std::vector<double>{100, 101, 102, 102}));
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"run.mtl: line " + std::to_string(std::count(text.begin(), text.end(), '\n') + 1) +
                                       ", the last, has no line end: the file may be cut inside its last value"});
}

}  // namespace

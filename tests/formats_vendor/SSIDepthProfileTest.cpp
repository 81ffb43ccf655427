// SSI depth profiles (".dpr"): the profile header, cycle headers that set
// the etch time and region count, blocks filled in file order, and headers
// that fail.
#include "formats/vendor/SSIFiles.h"

#include "VendorFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

const char* const kProfileHeader =
    "file_version= 1\ntype= 0\nhead_count= 1\ndata=Profile\nmax_regions= 3\ndesc=Depth run\n"
    "etch_cycles= 4\ntime_stamp=x\n!\n";

// A cycle header with its key lines and `regions` region sections whose
// values are cycle * 10 + section.
std::string Cycle(int cycle, const std::string& keys, int regions)
{
    // A cycle header is six lines when keys holds one line, and each region section is nine. The
    // values are written twice because array_size is 2. Up to ten sections per cycle get values
    // that no other section has, which lets a test see where a block came from.
    std::string text = "\f\nsub_data_file=cycle" + std::to_string(cycle) + "\nfile_version= 1\netch_cycle= " +
                       std::to_string(cycle) + "\n" + keys + "!\n";
    for (int r = 0; r < regions; ++r) {
        const int v = cycle * 10 + r;
        text += "file_version= 2\ntype= 11\nregion=R" + std::to_string(r) +
                "\nlo_be= 0\nup_be= 1\narray_size= 2\ndata=Data Array\n!\n" + std::to_string(v) + " " +
                std::to_string(v) + "\n";
    }
    return text;
}

// Etch time and region count carry over from one cycle to the next until a header sets them again.
// Cycle 2 has no timer and keeps 30; cycles 4 and 3 give no region count and keep 3. That makes 2
// + 3 + 3 + 3 = 11 blocks, one fewer than 4 cycles of max_regions. Cycle 4 stands before cycle 3
// in the file, and the blocks keep that order.
TEST(SSIDepthProfile, CyclesFillBlocksInFileOrder)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string text = std::string(kProfileHeader) + Cycle(1, "etch_timer= 30\nregions= 2\n", 2) +
                             Cycle(2, "regions= 3\n", 3) + Cycle(4, "etch_timer= 60\n", 3) +
                             Cycle(3, "etch_timer= 90\n", 3);
    std::string path = dir.Write("prof.dpr", text);
    // The second argument is 1 for a depth profile; the tests of single-file spectra pass 0.
    ASSERT_EQ(CSSIFiles(ShownReporter()).ConvertMrs(path, 1), 1);
    EXPECT_EQ(path, dir.Path("prof.vms"));
    EXPECT_TRUE(desktop->Messages().empty());
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().m_experimental_variable_labels, std::vector<std::string>{"Etch Time"});
    EXPECT_EQ(file->GetExperiment().m_experiment_identifier, "DESC: Depth run;");
    ASSERT_EQ(file->GetNumberOfBlocks(), 11);
    const double etch[] = {30, 30, 30, 30, 30, 60, 60, 60, 90, 90, 90};
    const int values[] = {10, 11, 20, 21, 22, 40, 41, 42, 30, 31, 32};
    const char* ids[] = {"cycle1", "cycle1", "cycle2", "cycle2", "cycle2", "cycle4",
                         "cycle4", "cycle4", "cycle3", "cycle3", "cycle3"};
    for (int b = 0; b < 11; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), etch[b]);
        EXPECT_EQ(block.m_block_identifier, ids[b]);
        EXPECT_EQ(standardtest::Values(block), (std::vector<double>{1.0 * values[b], 1.0 * values[b]}));
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        EXPECT_EQ(comments, std::vector<std::string>{"Depth run"});
    }
    labtest::ExpectXyconvAgrees(path, *file);
}

// Each failure names the file and the line, with the reader's own words.
TEST(SSIDepthProfile, HeadersThatFail)
{
    const std::string good = kProfileHeader;
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no cycles", "file_version= 1\ntype= 0\nhead_count= 1\nx\nmax_regions= 3\n!\n",
         "bad.dpr: line 6: SSI File: Undefined Number of Etch cycles."},
        {"head count", "file_version= 1\ntype= 0\nhead_count x\n", "bad.dpr: line 3: SSI File Error: head_count"},
        {"max regions", "file_version= 1\ntype= 0\nhead_count= 1\nx\nmax_regions= 0\n",
         "bad.dpr: line 5: SSI File: Unexpected Number of Regions."},
        {"cycles", "file_version= 1\ntype= 0\nhead_count= 1\nx\nmax_regions= 3\netch_cycles= 2001\n",
         "bad.dpr: line 6: SSI File: Unexpected Number of Etch cycles."},
        {"cycle count", "file_version= 1\ntype= 0\nhead_count= 1\nx\nmax_regions= 3\netch_cycles= y\n",
         "bad.dpr: line 6: SSI File Error: etch_cycles"},
        {"ends before a cycle", good + Cycle(1, "etch_timer= 30\n", 3),
         "bad.dpr: line 42: the file ends before the form-feed line of an etch cycle"},
        {"etch timer", good + Cycle(1, "etch_timer= soon\n", 3), "bad.dpr: line 14: SSI File Error: etch_timer"},
        {"etch cycle", good + "\f\nx\nfile_version= 1\netch_cycle= first\n",
         "bad.dpr: line 13: SSI File Error: etch_cycle"},
        {"cycle regions", good + Cycle(1, "regions= 2001\n", 0),
         "bad.dpr: line 14: SSI File: Unexpected Number of Regions."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        std::string path = dir.Write("bad.dpr", c.text);
        EXPECT_EQ(CSSIFiles(ShownReporter()).ConvertMrs(path, 1), 0);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.vms")));
    }
}

}  // namespace

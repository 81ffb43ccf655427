// MBS A1Soft step tables: one block per detector slice.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <filesystem>

namespace {

// Checks the conversion of a step table, one energy column and one column per detector slice, into
// a VAMAS file with a block for each slice. kTable is the good input: tab-separated header lines,
// then after DATA: one row per step. The test converts it through ConvertSniffedTextFile and
// compares the blocks read back, then calls ConvertA1SoftFile on the same text under another name
// and on malformed tables, each of which must leave its reason in m_error_text and no output file.
const char* const kTable =
    "MBS A1Soft export\n"
    "RegName\tFermi Edge 80 eV\n"
    "NameString\tAu foil\n"
    "Pass Energy\tPE20\n"
    "Start K.E.\t75\n"
    "Step Size\t0.5\n"
    "No. Steps\t3\n"
    "NoS\t2\n"
    "ScaleMin\t-10\n"
    "ScaleMult\t0.5\n"
    "Frames Per Step\t8\n"
    "DATA:\n"
    "75 1 2\n75.5 3 4\n76 5 6\n";

TEST(A1Soft, SlicesBecomeBlocksNamedByTheStem)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    std::string path = dir.Write("edge.txt", kTable);
    CInputFilter filter(settings, ShownReporter());
    // The converter takes path by reference and on success leaves the name of the written file in
    // it, so the reads below open the output and not the input.
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(path, dir.Path("edge.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetExperiment().GetNumberOfExperimentalVariables(), 2);
    std::vector<std::string> comments;
    file->GetExperiment().GetCommentLines(comments);
    // Header lines are kept as experiment comments with their tab; the DATA: line that ends the
    // header is not.
    EXPECT_NE(std::find(comments.begin(), comments.end(), "ScaleMult\t0.5"), comments.end());
    EXPECT_EQ(std::find(comments.begin(), comments.end(), "DATA:"), comments.end());
    for (int k = 0; k < 2; ++k) {
        CVamasBlock& block = *file->GetBlock(k);
        std::vector<double> x, y;
        convtest::BlockXY(block, x, y);
        EXPECT_EQ(x, (std::vector<double>{75, 75.5, 76}));
        EXPECT_EQ(y, (k == 0 ? std::vector<double>{1, 3, 5} : std::vector<double>{2, 4, 6}));
        // Variable 0 is ScaleMin + k * ScaleMult, so -10 and -9.5; variable 1 is the slice number
        // counted from 1.
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), -10 + 0.5 * k);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(1), k + 1);
        EXPECT_EQ(block.GetNumberOfScans(), 8);
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.025);
        double energy = 0.0, pass = 0.0;
        block.GetSourceEnergy(energy);
        block.GetAnalyserPassEnergy(pass);
        // 80 stands in the table only inside the region name "Fermi Edge 80 eV", so the source
        // energy is read out of that text; likewise PE20 gives a pass energy of 20.
        EXPECT_DOUBLE_EQ(energy, 80.0);
        EXPECT_DOUBLE_EQ(pass, 20.0);
        EXPECT_EQ(block.GetBlockIdentifier(), "Fermi Edge 80 eV");
        EXPECT_EQ(block.GetSampleIdentifier(), "Au foil");
    }
    if (convtest::HaveProgram("xyconv")) {
        const auto oracle = convtest::ReadWithXyconv(path, "vamas");
        ASSERT_EQ(oracle.size(), 2u);
        EXPECT_EQ(oracle[1].columns.at(1), (std::vector<double>{2, 4, 6}));
    }

    // The input is never replaced, whatever its extension.
    std::string vms = dir.Write("raw.vms", kTable);
    CInputFilter again(settings, ShownReporter());
    // Swapping the extension would give raw.vms again, the input itself, so .vms is appended
    // instead.
    ASSERT_EQ(again.ConvertA1SoftFile(vms), CInputFilter::kConverted);
    EXPECT_EQ(vms, dir.Path("raw.vms.vms"));

    // A file refused says why.
    const struct {
        const char* text;
        const char* why;
    } bad[] = {
        {"MBS A1Soft\nNoS\t2\nDATA:\n1 2\n", "its header has no \"No. Steps\" line that reads"},
        {"MBS A1Soft\nNo. Steps\t3\nNoS\ttwo\nDATA:\n1 2\n", "its header has no \"NoS\" line that reads"},
        {"MBS A1Soft\nNo. Steps\t-1\nNoS\t2\nDATA:\n1 2\n", "its header gives -1 steps (\"No. Steps\")"},
        {"MBS A1Soft\nNo. Steps\t3\nNoS\t0\nDATA:\n1 2\n", "its header gives 0 slices (\"NoS\")"},
        {"MBS A1Soft\nNo. Steps\t3\nNoS\t40000\nDATA:\n1 2\n",
         "its header gives 40000 slices (\"NoS\"), more than the 30000 it can convert"},
        {"MBS A1Soft\nNo. Steps\t300000000\nNoS\t2\nDATA:\n1 2\n",
         "its header gives 300000000 steps of 2 slices, more values than the rest of the file holds"},
        {"MBS A1Soft\nNo. Steps\t3\nNoS\t2\nDATA:\n1 2 3\n4 5 6\n7 8\n",
         "the file ends inside the table, at step 3 of 3"},
        {"MBS A1Soft\nNo. Steps\t3\nNoS\t2\nDATA:\n1 2 3\n4 5 x\n7 8 9\n",
         "line 6: the value of slice 2 of step 2 does not read as a number"},
        {"MBS A1Soft\nNo. Steps\t3\nNoS\t2\nDATA:\n1 2 3\n4 5 6\n-- 8 9\n",
         "line 7: the energy of step 3 does not read as a number"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        std::string p = dir.Write("bad.txt", c.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertA1SoftFile(p), CInputFilter::kNotConverted);
        EXPECT_EQ(f.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.vms")));
    }
}

}  // namespace

// Scienta DOS sets (fixtures from tests/tools/make_vendor_fixtures.py):
// the three sibling folders, the experimental-variable description, the
// record arithmetic and the source rows, and damaged sets.
#include "formats/vendor/ScientaDOS.h"

#include "VendorFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using vendortest::Comments;

// Copies fixture set `set` (its three folders) into `dir`.
void CopySet(const qxtest::CTempDir& dir, const std::string& set)
{
    // Copying a directory onto an existing one copies its contents, so the sibling folders land
    // directly in the temporary folder. The recursive option is needed because the data files lie
    // one level down.
    fs::copy(vendortest::Fixture("dos/" + set), dir.Path(""), fs::copy_options::recursive);
}

TEST(ScientaDOS, DepthSetGivesABlockPerRegionAndStep)
{
    // Both spellings of the extension must lead to the same run1.vms. A fresh folder for each
    // spelling keeps the output of the first pass from satisfying the second.
    for (const char* chosen : {"SPECIFIC/run1.dos", "SPECIFIC/run1.DOS"}) {
        SCOPED_TRACE(chosen);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        CopySet(dir, "set");
        std::string path = dir.Path(chosen);
        // Convert takes the path by reference and replaces it with the path of the written VAMAS
        // file, which is then read back.
        ASSERT_EQ(CScientaDOS(ShownReporter()).Convert(path), 1);
        EXPECT_EQ(path, dir.Path("SPECIFIC/run1.vms"));
        EXPECT_TRUE(desktop->Messages().empty());
        const auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetExperiment().m_instrument_model_identifier, "Scienta");
        // Three regions with four steps each give the 12 blocks.
        ASSERT_EQ(file->GetNumberOfBlocks(), 12);
        const char* names[] = {"C 1s", "O 1s", "Bad Name"};
        // Labels and photon energies are indexed by region, then by step. Within region 1 the
        // source changes from step to step, so a source read once per region would fail here. Step
        // 1 expects the label Al beside 1252.0, so a label cannot be derived from the stored
        // energy alone.
        const char* labels[][4] = {{"Al", "Al", "Al", "Al"}, {"Al", "Al", "Cr", "He II"}, {"He I", "He I", "He I", "He I"}};
        const double photons[][4] = {{1486.6, 1486.6, 1486.6, 1486.6}, {1486.0, 1252.0, 5947.5, 40.8}, {21.5, 21.5, 21.5, 21.5}};
        const int sizes[] = {12, 100, 1};
        for (int b = 0; b < 12; ++b) {
            SCOPED_TRACE(b);
            // Steps run fastest in the block order: block 6 is region 1, step 2, and its
            // identifier is "O 1s [2]". Both numbers count from zero.
            const int i = b / 4, j = b % 4;
            const CVamasBlock& block = *file->GetBlock(b);
            EXPECT_EQ(block.m_block_identifier, std::string(names[i]) + " [" + std::to_string(j) + "]");
            EXPECT_EQ(block.m_species_label, names[i]);
            EXPECT_EQ(block.m_analysis_source_label, labels[i][j]);
            EXPECT_DOUBLE_EQ(block.m_source_energy, photons[i][j]);
            EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), 30.0 * j);
            EXPECT_EQ(Comments(block), (std::vector<std::string>{"Sample A", "Note", "Bad Name"}));
            EXPECT_EQ(block.m_year, 1995);
            EXPECT_EQ(block.m_minutes, 30);
            // The formula gives each point of the set its own value, so a record read at the wrong
            // offset or in the wrong order shows up. Block 6 starts at 1000 + 200 - 50 = 1150, and
            // block 0 starts at -50, which also checks that negative counts survive.
            std::vector<double> expected;
            for (int k = 0; k < sizes[i]; ++k)
                expected.push_back(1000 * i + 100 * j + k - 50);
            EXPECT_EQ(standardtest::Values(block), expected);
        }
        // Binding-energy limits 280..300, step -0.1: kinetic start 1186.6.
        const CVamasBlock& be = *file->GetBlock(0);
        // The start is the photon energy less the upper binding limit, 1486.6 - 300. The negative
        // binding step becomes a positive kinetic one, and the subtraction is why the start is
        // compared with a tolerance.
        EXPECT_NEAR(be.GetAbscissaStart(), 1186.6, 1e-9);
        EXPECT_DOUBLE_EQ(be.GetAbscissaIncrement(), 0.1);
        EXPECT_DOUBLE_EQ(be.m_analyser_pass_energy, 20.0);
        EXPECT_DOUBLE_EQ(be.m_source_strength, 250.0);
        EXPECT_DOUBLE_EQ(be.GetSignalCollectionTime(), 0.2);
        EXPECT_EQ(be.GetNumberOfScans(), 3);
        // Block 4 is step 0 of region 1, whose start and step are expected without any conversion
        // from binding energy.
        const CVamasBlock& ke = *file->GetBlock(4);
        EXPECT_DOUBLE_EQ(ke.GetAbscissaStart(), 100.0);
        EXPECT_DOUBLE_EQ(ke.GetAbscissaIncrement(), 0.5);
        EXPECT_NE(ke.m_source_strength, 1e38);  // not set from 1e37 up
        EXPECT_EQ(file->GetExperiment().m_experimental_variable_labels, std::vector<std::string>{"Etch Time (s)"});
        labtest::ExpectXyconvAgrees(path, *file);
    }
}

TEST(ScientaDOS, FoldersInAnyCaseAndAnUnknownVariable)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CopySet(dir, "case");
    std::string path = dir.Path("Specific/run2") + ".dos";  // as the dispatcher appends it
    ASSERT_EQ(CScientaDOS(ShownReporter()).Convert(path), 1);
    // The output keeps the folder spelling of the input; just the extension is replaced.
    EXPECT_EQ(path, dir.Path("Specific/run2.vms"));
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    // An experimental variable the reader does not know gives the label "None" and the value 0 in
    // both blocks, rather than a refused file.
    EXPECT_EQ(file->GetExperiment().m_experimental_variable_labels, std::vector<std::string>{"None"});
    for (int b = 0; b < 2; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), 0.0);
        EXPECT_EQ(block.m_analysis_source_label, "Mg");
        EXPECT_TRUE(Comments(block).empty());
    }
    EXPECT_EQ(standardtest::Values(*file->GetBlock(1)), (std::vector<double>{4, 5, 6}));  // last record unpadded
}

// A set that breaks after at least one complete block still converts and returns 1, with a message
// about the rest. A set that yields no block returns 0 and leaves the path alone.
TEST(ScientaDOS, DamagedSetsKeepWhatWasRead)
{
    // Each message names the file of the set and the record that stopped it.
    const struct {
        const char* set;
        const char* chosen;
        int result, blocks;
        // A null message means that the refusal must be silent, as for a wrong extension or a file
        // chosen outside the SPECIFIC folder.
        const char* message;
        std::uintmax_t results_kept = 0;  // bytes of the results file left, 0: all
    } cases[] = {
        {"short", "SPECIFIC/run3.dos", 1, 1,
         "run3.dos: REGIONS/run3 ends inside region record 2 of 2; the 1 block read before is written"},
        {"badcount", "SPECIFIC/run4.dos", 1, 1,
         "run4.dos: Failed to read RESULTS file: RESULTS/run4: result record 2 (region 1, step 1) does not give 1 to "
         "4096 points; the 1 block read before is written"},
        {"set", "SPECIFIC/run1.dos", 1, 1,
         "run1.dos: RESULTS/run1 ends inside result record 2 (region 1, step 1); the 1 block read before is written",
         384 + 220},  // cut inside the counts
        {"truncated", "SPECIFIC/run5.dos", 0, 0,
         "run5.dos: the experiment file SPECIFIC/run5 ends inside its 717-byte record"},
        {"set", "SPECIFIC/missing.dos", 0, 0, "missing.dos: the experiment file SPECIFIC/missing cannot be opened"},
        {"set", "SPECIFIC/run1.do", 0, 0, nullptr},
        {"set", "RESULTS/run1.dos", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.set) + "/" + c.chosen);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        CopySet(dir, c.set);
        // "SPECIFIC/" has nine characters, so substr(9, 4) takes "run1" out of the chosen path.
        // This holds for four-letter names alone. The cut at 384 + 220 = 604 bytes leaves result
        // record 1 whole and ends inside record 2.
        if (c.results_kept > 0)
            fs::resize_file(dir.Path("RESULTS/" + std::string(c.chosen).substr(9, 4)), c.results_kept);
        std::string path = dir.Path(c.chosen);
        // Convert may overwrite path, so the input is kept for the comparison after a refusal.
        const std::string input = path;
        EXPECT_EQ(CScientaDOS(ShownReporter()).Convert(path), c.result);
        const auto messages = desktop->Messages();
        // Comparing the whole list also catches a second message or one shown where none is due.
        EXPECT_EQ(messages,
                  c.message == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        if (c.result == 0) {
            EXPECT_EQ(path, input);
            continue;
        }
        const auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetNumberOfBlocks(), c.blocks);
    }
}

TEST(ScientaDOS, LengthPrefixedText)
{
    // The first byte is the length and five characters follow. The rows cover a length that fits,
    // one beyond the field that is cut to five, a zero byte that ends the text early, a length of
    // 255 that gives "Bad Name", and an empty text.
    const unsigned char fields[][6] = {{3, 'a', 'b', 'c', 'd', 'e'}, {9, 'a', 'b', 'c', 'd', 'e'}, {4, 'a', 0, 'c', 'd', 'e'},
                                       {255, 'a', 'b', 'c', 'd', 'e'}, {0, 'a', 'b', 'c', 'd', 'e'}};
    const char* texts[] = {"abc", "abcde", "a", "Bad Name", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CScientaDOS::ReadLengthPrefixedText(fields[i], 5), texts[i]) << i;
}

}  // namespace

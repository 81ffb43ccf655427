// ToF spectrum tables: the header scan's layouts, the mass calibration
// from the mass column, and ".amu" tables split into unit-mass blocks.
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertDispatcher.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

using simstest::Values;

// Writes small tables to a temporary folder, converts them with CTRIFTFile directly or through the
// dispatcher, and reads the resulting VAMAS file back to compare its values. A direct conversion
// leaves the path alone and writes to that path plus ".vms", while the dispatcher replaces the
// path it is given with the output's. Refusals come back by two ways: a direct call shows them on
// the headless desktop, and the dispatcher returns them in its result.
class SpectrumTable : public ::testing::Test {
protected:
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(SpectrumTable, Layouts)
{
    // How many leading rows are lost depends on the layout. Three white-space columns and untitled
    // decimal-comma pairs spend rows on finding the layout, while the average_mass and comma
    // tables keep all of theirs. In the pairs case the row "1,5 7,25" goes to the layout, so the
    // values start at 8.
    const struct {
        const char* name;
        std::string text;
        int result;
        std::vector<double> values;
        std::string refusal = {};
    } cases[] = {
        {"white space: the third data row is point 0", "Channel Mass Counts\n0 0.5 10\n1 0.6 11\n2 0.7 12\n3 0.8 13\n",
         1, {12, 13}},
        {"text after the rows ends them", "c m n\n0 0.5 10\n1 0.6 11\n2 0.7 12\n3 0.8 13\nend of table\n", 1, {12, 13}},
        {"two columns with decimal commas", "average_mass intensity\nx\n1,5 10,5\n2,5 11\n", 1, {10.5, 11}},
        {"decimal-comma pairs switch to two columns", "1,5 7,25\n2,5 8\n3,5 9\n", 1, {8, 9}},
        {"a two-column line that does not read fails", "average_mass\nx\n1 2\n\n3 4\n", 0, {},
         "t.ion: line 4: \"\" is not a row of two numbers"},
        {"comma table without a header", "0,0.5,10\n1, 0.6 ,11\n", 1, {10, 11}},
        {"comma table with a title line fails", "channel,mass,counts\n0,0.5,10\n", 0, {},
         "t.ion: line 1: \"channel,mass,counts\" is not a row of three numbers separated by commas"},
        {"white space: two rows leave nothing after the layout line", "0 0.5 10\n1 0.6 11\n", 0, {},
         "t.ion: no row of numbers follows line 2, which sets its layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal is compared with the whole message list, so messages of an earlier case must
        // not remain in it.
        desktop->Clear();
        const std::string path = dir.Write("t.ion", c.text);
        ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertSpectrumTable(path, 0, 0.0), c.result);
        if (!c.result) {
            EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.refusal});
            continue;
        }
        auto file = convtest::ReadVamas(path + ".vms");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Values(*file->GetBlock(0)), c.values);
        EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "t.ion.vms");
    }
}

// "mass channel intensity": masses from the first column calibrate the
// channel axis; as ".amu" through the dispatcher the spectrum is split.
TEST_F(SpectrumTable, MassColumnCalibratesAndAmuSplits)
{
    // Channel i has the mass 1e-4 * (i + 10)^2. The first two rows go to the layout, so 600 rows
    // leave 598 points, and point 300 is channel 302 at 1e-4 * 312^2 = 9.7344 u.
    std::string text = "mass channel intensity\n";
    for (int i = 0; i < 600; ++i)
        text += qx::Format("%.6f %d %d\n", 1e-4 * (i + 10) * (i + 10), i, (i * 17) % 5);
    const std::string path = dir.Write("m.ion", text);
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertSpectrumTable(path, 0, 0.0), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    CVamasBlock& block = *file->GetBlock(0);
    EXPECT_EQ(Values(block).size(), 598u);
    EXPECT_NEAR(block.TimeBinToMass(300), 1e-4 * 312 * 312, 1e-3);

    CConvertDispatcher dispatcher;
    std::string amu = dir.Write("m.AMU", text);
    ASSERT_TRUE(dispatcher.ConvertFile(amu, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(amu, dir.Path("m.AMU.vms"));
    file = convtest::ReadVamas(amu);
    ASSERT_NE(file, nullptr);
    // The last channel, 599, lies at 1e-4 * 609^2 = 37.09 u, so the blocks run from mass 1 to mass
    // 37.
    EXPECT_EQ(file->GetNumberOfBlocks(), 37);
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "1");
    EXPECT_EQ(file->GetBlock(0)->GetAbscissaLabel(), "Mass");

    // Masses up to 3612 u: more unit masses than the split takes; the
    // conversion says so and writes nothing.
    std::string wide = "average_mass intensity\nx\n";
    for (int i = 0; i < 3002; ++i)
        wide += qx::Format("%.4f %d\n", (1 + 0.0197 * i) * (1 + 0.0197 * i), i % 7);
    std::string refused = dir.Write("w.amu", wide);
    desktop->Clear();
    const qx::CFileResult result = dispatcher.ConvertFile(refused, 0, 0, ShownReporter());
    EXPECT_FALSE(result.Ok());
    // rfind with position 0 matches only at the start of the string, so this pins the beginning of
    // the reason and leaves the upper mass open.
    EXPECT_EQ(result.reason.rfind("w.amu: its mass calibration puts its 3002 time bins from mass 1 to ", 0), 0u)
        << result.reason;
    EXPECT_NE(result.reason.find("a split into unit masses takes a range of 1 to 3000 masses"), std::string::npos);
    // The dispatcher hands the refusal to its caller and shows nothing itself.
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path("w.amu.vms")));
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertSpectrumTable(refused, 0, 0.0), 1);  // whole, it converts
}

}  // namespace

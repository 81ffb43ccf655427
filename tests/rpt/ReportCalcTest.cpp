// The report calculator over a real VAMAS file and over a small file built in
// memory: item references, file and block items, and a whole report row.
#include "support/TestPaths.h"
#include "processing/ReadVamasFile.h"
#include "rpt/ReportCalc.h"
#include "rpt/RptEvaluator.h"
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Checks how CReportCalc turns item references such as vb0;POSITION;r0 into numbers or text, and
// how rpt::EvaluateRptForFile joins them into report rows. A numeric reference names a block, a
// keyword, and then r, c or v with an index for a region, a component or the block itself, counted
// from zero. ReportCalcSynthetic builds two blocks whose results can be worked out by hand, while
// the last test compares the calculator with values read directly from VAMAS files. kUndefined is
// the calculator's own mark for a number it cannot give.
constexpr double kUndefined = CReportCalc::kUndefined;

// One XPS block (Al K-alpha) with a region at 1201.6 eV kinetic energy and
// two components, and one AES block with the same region.
class ReportCalcSynthetic : public ::testing::Test {
protected:
    // Runs anew for each test, so the experiment identifier that one test sets does not reach the
    // others.
    void SetUp() override
    {
        // No file is read from this path; it only supplies the names that the file items take
        // apart.
        file.SetPath("/data/run1/a.vms");
        file.SetNumberOfBlocks(2);
        for (int b = 0; b < 2; ++b) {
            CVamasBlock* block = file.GetBlock(b);
            // The technique decides how a position is reported: the same stored 1201.6 comes out
            // as 1486.6 - 1201.6 = 285.0 for the XPS block and unchanged for the AES block.
            block->SetTechnique(b == 0 ? kTechniqueXPS : kTechniqueAESDir);
            block->SetSourceEnergy(1486.6);
            block->SetAnalyserPassEnergy(20.0);
            block->SetSampleIdentifier(b == 0 ? "wafer 7" : "wafer 8");
            block->SetBlockIdentifier(b == 0 ? "C 1s" : "C KLL");
            CQuantRegion region;
            region.SetName("C 1s");
            region.SetParameter(CQuantRegion::PARAM_RSF, 0.25);    // RSF
            region.SetParameter(CQuantRegion::PARAM_AREA, 1000.0); // area
            region.SetParameter(CQuantRegion::PARAM_FWHM, 1.4);    // FWHM
            region.SetParameter(CQuantRegion::PARAM_POSITION, 1201.6); // position
            region.SetParameter(CQuantRegion::PARAM_MAX_HEIGHT, 90.0);   // maximum height
            region.SetParameter(CQuantRegion::PARAM_MIN_HEIGHT, 10.0);   // minimum height
            block->AddRegion(region);
        }
        CVamasBlock* block = file.GetBlock(0);
        // Component 0 keeps its defaults and component 1 gets the values, so a calculator that
        // ignored the index in c1 would fail.
        block->SetNumberOfComponents(2);
        CComponent* c = block->GetComponent(1);
        c->SetName("C-O");
        c->SetParameter(CComponent::PARAM_RSF, 2.0, 0.0);
        c->SetParameter(CComponent::PARAM_AREA, 300.0, 0.0);
        c->SetParameter(CComponent::PARAM_POSITION, 1200.0, 0.0);
        // Divides the component's intensity further: 300 / 2.0 / 1.5 = 100. The region has no such
        // step, so its intensity is 1000 / 0.25 = 4000.
        c->SetCorrection(1.5);
        // Months count from 1, so 3 is expected back as Mar in the vf;date item.
        block->SetDateTime(2008, 3, 5, 10, 0, 0);
    }

    CVamasFile file;
};

TEST_F(ReportCalcSynthetic, NumericItems)
{
    CReportCalc calc(&file);
    // Two more values are derived: PEAK_TO_PEAK is the maximum minus the minimum height, 90 - 10 =
    // 80, and the position of c1 is 1486.6 - 1200.0 = 286.6. References that cannot be resolved
    // must give kUndefined instead of failing.
    const struct {
        const char* item;
        double expected;
    } cases[] = {
        {"vb0;POSITION;r0", 285.0},              // XPS: source energy minus position
        {"vb1;POSITION;r0", 1201.6},             // AES: as stored
        {"vb0;INTENSITY;r0", 4000.0},            // area / RSF
        {"vb0;RAW_AREA;c1", 300.0},
        {"vb0;INTENSITY;c1", 100.0},             // area / RSF / correction
        {"vb0;POSITION;c1", 286.6},
        {"vb0;RSF;c1", 2.0},
        {"vb0;PEAK_TO_PEAK;r0", 80.0},
        {"vb0;MAX_HEIGHT;r0", 90.0},
        {"vb0;FWHM;r0", 1.4},
        {"vb0;PASS_ENERGY;v0", 20.0},
        {"vb0;position;r0", 285.0},              // keyword in any case
        {"vb0; POSITION;r0", kUndefined},        // a blank before the keyword
        {"vb0;STDEV;c1", kUndefined},            // keyword that does not apply
        {"vb0;INTENSITY;v0", kUndefined},
        {"vb9;POSITION;r0", kUndefined},         // no such block
        {"vb0;POSITION;r3", kUndefined},         // no such region
        {"vb0;POSITION;x0", kUndefined},         // unknown kind
        {"vb0;NOTHING;r0", kUndefined},
        {"vb0", kUndefined},
        {";POSITION;r0", kUndefined},
    };
    for (const auto& c : cases) {
        const double value = calc.EvaluateItem(c.item);
        // The tolerance is relative, so 285.0 may be off by 2.85e-7; this absorbs the rounding of
        // the subtraction from the source energy.
        EXPECT_NEAR(value, c.expected, 1e-9 * std::fabs(c.expected)) << c.item;
    }
    double value = 0.0;
    // A calculator without a file may be built; it reports failure through the return value.
    EXPECT_FALSE(CReportCalc(nullptr).GetItemValue("vb0;POSITION;r0", value));
}

TEST_F(ReportCalcSynthetic, FileAndBlockItems)
{
    CReportCalc calc(&file);
    // The number after vmsdir counts folders upwards from the file: for /data/run1/a.vms, 1 is
    // run1 and 2 is data. Leading blanks and upper case in the prefix are accepted, and an unknown
    // item gives the text Undefined.
    const struct {
        const char* item;
        const char* expected;
    } files[] = {
        {"vf;vmsfile", "a.vms"}, {"vf;file", "a"},           {"vf;vmsdir;1", "run1"},
        {"vf;vmsdir;2", "data"}, {"  VF;header;dir", "/data/run1"}, {"vf;date", "5-Mar-2008"},
        {"vf;desc", "Undefined"}, {"vf;nothing", "Undefined"},
    };
    for (const auto& c : files)
        EXPECT_EQ(calc.EvaluateFileItem(c.item), c.expected) << c.item;
    // A search backwards from position 0 can match only at the start, so this tests the prefix and
    // leaves the version number open.
    EXPECT_EQ(calc.EvaluateFileItem("vf;version").rfind("QuorXPS Version ", 0), 0u);

    // FILE: in the identifier takes precedence over the name from the path, and DESC: fills the
    // item that was Undefined above. It is set after the loop because it changes both answers.
    file.GetExperiment().SetExperimentIdentifier("FILE:sample7;DESC:oxide");
    EXPECT_EQ(calc.EvaluateFileItem("vf;file"), "sample7");
    EXPECT_EQ(calc.EvaluateFileItem("vf;desc"), "oxide");

    // An index out of range, as in c5 or vb7, a keyword without an answer and a wrong prefix all
    // give the text Undefined. VB1 shows that the case of the prefix does not matter.
    const struct {
        const char* item;
        const char* expected;
    } blocks[] = {
        {"vb0;sampleid", "wafer 7"},   {"VB1;blockid", "C KLL"},   {"vb0;item_name;c1", "C-O"},
        {"vb1;item_name;r0", "C 1s"},  {"vb0;item_name;c5", "Undefined"}, {"vb7;sampleid", "Undefined"},
        {"vb0;fit", "Undefined"},      {"block;sampleid", "Undefined"},
    };
    for (const auto& c : blocks)
        EXPECT_EQ(calc.EvaluateBlockItem(c.item), c.expected) << c.item;
}

TEST_F(ReportCalcSynthetic, ReportRow)
{
    CReportCalc calc(&file);
    // The header lines fill the first row up to newline, and the items fill the second. The third
    // item is a formula over two references, 4000 / 100 = 40. The last one lacks its region index.
    const std::vector<std::string> lines = {"header;Sample", "header;C 1s BE", "newline", "vb0;sampleid",
                                            "vb0;POSITION;r0", "vb0;INTENSITY;r0/vb0;INTENSITY;c1", "vb0;POSITION;r"};
    std::string report;
    CRptDecimals decimals;
    // Applies to the position, which prints as 285.00; the ratio is no position and prints as 40.
    decimals.position = 2;
    ASSERT_TRUE(rpt::EvaluateRptForFile(&calc, true, lines, report, decimals));
    // Every cell is followed by a tab, the last one too, and rows end in CR LF. The bad reference
    // puts its error text in its own cell, while the row is still finished and the call still
    // returns true.
    EXPECT_EQ(report, "Sample\tC 1s BE\t\r\nwafer 7\t285.00\t40\tError in Formula: vb0;POSITION;r\t\r\n");
}

// A real instrument file: every region item listed evaluates to the
// region's own result, and the file items name the file.
TEST(ReportCalcRealFile, ItemsMatchTheFile)
{
    const std::string path = std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms";
    std::unique_ptr<CVamasFile> file = OpenVamasFile(path, false);
    ASSERT_TRUE(file);
    CReportCalc calc(file.get());
    const std::vector<std::string> names = rpt::ItemReferences(calc);
    int regions = 0, components = 0;
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
        regions += file->GetBlock(b)->GetNumberOfRegions();
        components += file->GetBlock(b)->GetNumberOfComponents();
    }
    // Without regions and components the loops below would compare nothing and still pass.
    ASSERT_GT(regions, 0);
    ASSERT_GT(components, 0);
    // Each region, component and block is listed with 17 keywords, so 2 regions, 3 components and
    // 4 blocks would give 17 * 9 = 153 names.
    EXPECT_EQ(names.size(), 17u * static_cast<std::size_t>(regions + components + file->GetNumberOfBlocks()));
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
        const CVamasBlock* block = file->GetBlock(b);
        double source = 0.0;
        // Needed for the expected positions, which are the source energy minus the stored
        // position, as for the XPS block above.
        block->GetSourceEnergy(source);
        for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
            const CQuantRegion* region = block->GetRegion(r);
            // The double comparison allows a difference of four units in the last place, far
            // tighter than the relative tolerance used for the synthetic file.
            EXPECT_DOUBLE_EQ(calc.EvaluateItem("vb" + std::to_string(b) + ";RAW_AREA;r" + std::to_string(r)),
                             region->GetRawArea());
            EXPECT_DOUBLE_EQ(calc.EvaluateItem("vb" + std::to_string(b) + ";POSITION;r" + std::to_string(r)),
                             source - region->GetPosition());
            EXPECT_EQ(calc.EvaluateBlockItem("vb" + std::to_string(b) + ";item_name;r" + std::to_string(r)),
                      region->GetName());
        }
        for (int c = 0; c < block->GetNumberOfComponents(); ++c)
            EXPECT_DOUBLE_EQ(calc.EvaluateItem("vb" + std::to_string(b) + ";RAW_AREA;c" + std::to_string(c)),
                             block->GetComponent(c)->GetArea());
    }
    // These names come from the path given to OpenVamasFile, so moving or renaming the example
    // file changes the expected values.
    EXPECT_EQ(calc.EvaluateFileItem("vf;vmsfile"), "SiO2-on-Si.vms");
    EXPECT_EQ(calc.EvaluateFileItem("vf;file"), "SiO2-on-Si");
    EXPECT_EQ(calc.EvaluateFileItem("vf;vmsdir;1"), "examples");
    EXPECT_EQ(calc.EvaluateFileItem("vf;date"), "20-Nov-2026");
    EXPECT_EQ(calc.EvaluateBlockItem("vb0;sampleid"), file->GetBlock(0)->GetSampleIdentifier());

    // The instrument file from the test data: its blocks have no regions,
    // so only block items are listed.
    std::unique_ptr<CVamasFile> kratos = OpenVamasFile(std::string(QUORXPS_TESTDATA_DIR) + "/kratos-axis-mjr9_59c.vms", false);
    ASSERT_TRUE(kratos);
    CReportCalc kcalc(kratos.get());
    // A lower bound, since it counts the blocks' own 17 names each and nothing for regions or
    // components.
    EXPECT_GE(rpt::ItemReferences(kcalc).size(), 17u * static_cast<std::size_t>(kratos->GetNumberOfBlocks()));
    double pass = 0.0;
    // The expected pass energy is read from the block itself, so the check holds whatever value
    // the file stores.
    kratos->GetBlock(0)->GetAnalyserPassEnergy(pass);
    EXPECT_DOUBLE_EQ(kcalc.EvaluateItem("vb0;PASS_ENERGY;v0"), pass);
    EXPECT_EQ(kcalc.EvaluateFileItem("vf;vmsfile"), "kratos-axis-mjr9_59c.vms");
}

} // namespace

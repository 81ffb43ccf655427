// Dovrent acquisitions: ".run" and ".sp0" header files with their region
// data files beside them.
#include "formats/lab/DovrentFile.h"

#include "LabFixtures.h"
#include "formats/lab/LabStream.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string RunText(const std::string& tech = "XPS", const std::string& source = "Al Mono", const std::string& extra = "",
                int regions = 2)
{
    std::string t = "[Run]\nUserID=ann\nInstrument=Dovrent 1\nNo Groups=1\nGroup1=G\n[G]\nTech=" + tech +
                    "\nAcqMode=Spectrum\nSource=" + source + "\nMode=CAE\nPass Energy=20\nMagn=Magn=High\nScansDone=3\n" +
                    "No Regions=" + std::to_string(regions) + "\n" + extra;
    for (int r = 1; r <= regions; ++r)
        t += "Region" + std::to_string(r) + "=R" + std::to_string(r) + "\n";
    // FileExt carries the region's number counted from 1, so region 2 takes the data file whose
    // last extension starts with 2.
    for (int r = 1; r <= regions; ++r)
        t += "[G R" + std::to_string(r) + "]\nRegionID=" + std::to_string(r) + "\nStart=280\nWidth=10\nStep=0.5\n"
             "Dwell=0.1\nScale=KE\nFileExt=" + std::to_string(r) + "\nElement=C\nState=1s\n";
    return t;
}

std::string Data(double v0, int points = 5)
{
    std::string t = "Energy,Counts\n";
    for (int i = 0; i < points; ++i)
        t += std::to_string(280 + 0.5 * i) + "," + std::to_string(v0 + i) + "\n";
    return t;
}

// GoogleTest builds a new fixture for each test, so the folder and the desktop scope start afresh.
// Within one test the shown messages add up, which is why some checks look at the last message or
// count from an earlier size.
class Dovrent : public ::testing::Test {
protected:
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
};

TEST_F(Dovrent, RunFileWithRegionFiles)
{
    // Any "<stem>.*" entry counts, its number read from its last extension.
    const std::string path = dir.Write("Scan.run", RunText());
    dir.Write("scan.1", Data(10));
    // The extension "2a" reads as 2, so this file serves region 2 although its stem differs in
    // case and "old" stands in between.
    dir.Write("SCAN.old.2a", Data(20));
    // The last extension, "bak", gives no number, so the 2 before it does not count. If this file
    // were read for region 2, the values below would be 30 to 34.
    dir.Write("Scan.2.bak", Data(30));
    ASSERT_EQ(CDovrentFile(ShownReporter()).Convert(path), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    const CVamasBlock& b = *file->GetBlock(1);
    EXPECT_EQ(b.GetBlockIdentifier(), "R2");
    EXPECT_EQ(b.m_species_label, "C");
    EXPECT_EQ(b.m_transition_label, "1s");
    EXPECT_DOUBLE_EQ(b.m_source_energy, 1486.6);
    // The region has no ScansDone of its own and takes the 3 of its group.
    EXPECT_EQ(b.GetNumberOfScans(), 3);
    EXPECT_EQ(labtest::Values(b), (std::vector<double>{20, 21, 22, 23, 24}));
    labtest::ExpectXyconvAgrees(path + ".vms", *file);
}

// A region data file holding more values than a block takes converts its
// first 132000 and says where the rest begins.
TEST_F(Dovrent, ValuesPastTheMostABlockHoldsAreSaidToBeLeftOut)
{
    const std::string path = dir.Write("big.run", RunText());
    dir.Write("big.1", Data(10, CDovrentFile::kMaxValues + 2));
    dir.Write("big.2", Data(20, CDovrentFile::kMaxValues));
    ASSERT_EQ(CDovrentFile(ShownReporter()).Convert(path), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetBlock(0)->GetPointsPerOrdinate(), CDovrentFile::kMaxValues);
    EXPECT_EQ(file->GetBlock(1)->GetPointsPerOrdinate(), CDovrentFile::kMaxValues);
    // Comparing the whole list also proves that big.2, which is exactly at the limit, adds no
    // message.
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"big.run: big.1, only its first 132000 values were converted, as a block "
                                       "holds at most 132000: the values from line 132002 on are left out"});
}

TEST_F(Dovrent, RunFileTable)
{
    // A result of 0 means the text is refused, and the other fields are then not looked at. A
    // positive energy is the expected source energy, while -1 selects the checks for AES, which
    // has no such line energy to compare.
    struct Case {
        const char* name;
        std::string text;
        int result;
        double energy;
        const char* id = "R1";
        int scans[2] = {3, 3};
        const char* abscissa = "Kinetic Energy";
    };
    std::string before_run = RunText();
    before_run.replace(0, 6, "");
    before_run = "UserID=x\n[Run]\n" + before_run;
    // A section header met before every region is entered is no section.
    const std::string early = RunText("XPS", "Al", "[G R1]\nFileExt=7\n");
    // A blank after "=" stays in the name and in the section header.
    std::string blank = RunText();
    // The entry and the header have to change together: the header is the group name, one blank
    // and the region name, so the name " R1" needs two blanks after G.
    blank.replace(blank.find("Region1=R1"), 10, "Region1= R1");
    blank.replace(blank.find("[G R1]"), 6, "[G  R1]");
    // A region's own scans make the later regions start without the group's.
    std::string own_scans = RunText();
    // Region 1 then has 9 scans, and region 2 is expected to have 1, not the group's 3.
    own_scans.replace(own_scans.find("RegionID=1\n"), 11, "RegionID=1\nScansDone=9\n");
    // The extra text can repeat a key already given: "AcqMode=Profile" comes after
    // "AcqMode=Spectrum" in the same section, and the later one wins. The 2001 regions are one
    // more than the most that is accepted.
    const Case cases[] = {
        {"Mg", RunText("XPS", "MG"), 1, 1253.6},
        {"He II", RunText("XPS", "He II"), 1, 40.8},
        {"He I", RunText("XPS", "He I"), 1, 21.21},
        {"Xe", RunText("XPS", "Xe"), 0, 0},
        {"AES", RunText("AES"), 1, -1},
        {"key before [Run]", before_run, 0, 0},
        {"two groups", RunText("XPS", "Al", "No Groups=2\n"), 0, 0},
        {"no regions", RunText("XPS", "Al", "", 0), 0, 0},
        {"2001 regions", RunText("XPS", "Al", "", 2001), 0, 0},
        {"section before the entries", early, 1, 1486.6},
        {"leading blank", blank, 1, 1486.6, " R1"},
        {"own scans", own_scans, 1, 1486.6, "R1", {9, 1}},
        {"profile", RunText("XPS", "Al", "AcqMode=Profile\n"), 1, 1486.6, "R1", {3, 3}, "Etch Time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDovrentFile reader(ShownReporter());
        CLabStream in(c.text);
        CVamasExp exp;
        std::vector<CVamasBlock> blocks;
        std::vector<int> numbers;
        // The parser is called directly on a text stream, so these cases need no region data
        // files.
        EXPECT_EQ(reader.ParseRunFile(in, exp, blocks, numbers), c.result);
        if (c.result != 1)
            continue;
        ASSERT_EQ(blocks.size(), 2u);
        // In the "section before the entries" case the early FileExt=7 would show up here as a 7
        // if that section were taken.
        EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
        EXPECT_EQ(blocks[0].GetBlockIdentifier(), c.id);
        for (int b = 0; b < 2; ++b)
            EXPECT_EQ(blocks[static_cast<std::size_t>(b)].GetNumberOfScans(), c.scans[b]) << b;
        EXPECT_EQ(blocks[1].GetAbscissaLabel(), c.abscissa);
        if (c.energy > 0) {
            EXPECT_DOUBLE_EQ(blocks[0].m_source_energy, c.energy);
        } else {
            EXPECT_EQ(blocks[0].GetTechnique(), kTechniqueAESDir);
            EXPECT_EQ(blocks[0].m_analysis_source_label, "E Gun");
        }
    }
}

TEST_F(Dovrent, HeadersWithoutRegionsWriteNothingAndSayWhy)
{
    std::string before_run = RunText();
    before_run.replace(0, 6, "");
    before_run = "UserID=x\n[Run]\n" + before_run;
    const struct {
        const char* name;
        const char* text;  // null: no file
        std::string content;
        std::string message;
    } cases[] = {
        {"h.run", "key before [Run]", before_run,
         "h.run: line 1: \"UserID=\" comes before \"[Run]\", so no VAMAS file was written"},
        {"x.run", "unknown source", RunText("XPS", "Xe"),
         "x.run: line 17: the source \"Xe\" is none of Mg, Al, Mono, He II and He I, so no VAMAS file was written"},
        {"s.sp0", "unknown mode", "a\nb\nc\nd\n1 0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\nC 1s\nMg\nx\nx\nxyz\n",
         "s.sp0: line 21: the mode \"XYZ\" is none of CAE, FAT, CRR and FRR, so no VAMAS file was written"},
        {"t.sp0", "cut number", "a\nb\nc\nd\n1 0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\nC 1s\nMg\nx\nx\ncae\n20",
         "t.sp0: line 22: the file ends inside its values, so no VAMAS file was written"},
        {"h.sp0", "no regions", "a\nb\nc\nd\n0 0\n", dir.Path("h.sp0") + " holds no regions, so no VAMAS file was written"},
        {"gone.run", nullptr, "", "Cannot open file : " + dir.Path("gone.run")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.text != nullptr ? dir.Write(c.name, c.content) : dir.Path(c.name);
        // Messages of earlier cases are still in the list, so the size taken here lets the check
        // below demand exactly one new message.
        const std::size_t shown = desktop->Messages().size();
        EXPECT_EQ(CDovrentFile(ShownReporter()).Convert(path), 0);
        EXPECT_FALSE(std::filesystem::exists(path + ".vms"));
        ASSERT_EQ(desktop->Messages().size(), shown + 1);
        EXPECT_EQ(desktop->Messages().back(), c.message);
    }
    // 2000 regions are the most a run file holds.
    CLabStream in(RunText("XPS", "Al", "", 2000));
    CVamasExp exp;
    std::vector<CVamasBlock> blocks;
    std::vector<int> numbers;
    EXPECT_EQ(CDovrentFile(ShownReporter()).ParseRunFile(in, exp, blocks, numbers), 1);
    EXPECT_EQ(blocks.size(), 2000u);
}

TEST_F(Dovrent, MissingOrBadDataFiles)
{
    const std::string path = dir.Write("x.run", RunText());
    dir.Write("x.1", Data(1));
    EXPECT_EQ(CDovrentFile(ShownReporter()).Convert(path), 0);
    EXPECT_EQ(desktop->Messages().back(), "Error : Number of files does not match the number of regions.");
    // A region data file that fails is named with its fault.
    const struct {
        std::string text;
        std::string why;
    } bad[] = {
        {"head\n1,2\n", "x.run: x.2, line 2: the file ends inside its values, so no VAMAS file was written"},
        {"head\n1,2\n3,4\n5;x\n", "x.run: x.2, line 4: it is not a number, a separator and a number, so no VAMAS file was written"},
    };
    // The file x.1 stays good and x.2 is rewritten each time, so the fault lies in region 2. One
    // line of data is too few, as the first text shows. These failing runs must come before the
    // successful one further down, whose output file would break the check that none exists.
    for (const auto& c : bad) {
        dir.Write("x.2", c.text);
        EXPECT_EQ(CDovrentFile(ShownReporter()).Convert(path), 0);
        EXPECT_EQ(desktop->Messages().back(), c.why);
        EXPECT_FALSE(std::filesystem::exists(path + ".vms"));
    }
    // Equal first abscissae: the next line starts again; a cut last number fails.
    dir.Write("x.2", "head\n5,1\n5,2\n280,7\n281,8\n282,9\n");
    ASSERT_EQ(CDovrentFile(ShownReporter()).Convert(path), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(labtest::Values(*file->GetBlock(1)), (std::vector<double>{7, 8, 9}));
}

TEST_F(Dovrent, Sp0Header)
{
    // The integer after the number of regions may stand on the next line;
    // the 11 lines ignored follow the rest of its line.
    std::string t = "a\nb\nc\nd\n2\n  0\n";
    for (int i = 0; i < 11; ++i)
        t += "skip\n";
    for (int r = 0; r < 2; ++r)
        t += "Cu2p\nMg Ka\nx\nx\n  fat mode\n50\n comment\n4.5\n0\n0\n0\n0.2\n7\n0\n0\n1\n2\n3\n4\n5\n6\n";
    const std::string path = dir.Write("p.sp0", t);
    // Regions of this header are numbered from 0, unlike those of the run files here, and the "s"
    // of the extension may be in either case.
    dir.Write("p.S0", Data(1));
    dir.Write("p.s1", Data(2));
    ASSERT_EQ(CDovrentFile(ShownReporter()).Convert(path), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    // The identifier is the full path of the data file, whereas a run file gives its blocks the
    // region names.
    EXPECT_EQ(file->GetBlock(1)->GetBlockIdentifier(), dir.Path("p.s1"));
    EXPECT_DOUBLE_EQ(file->GetBlock(0)->m_source_energy, 1253.6);
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfScans(), 7);
    EXPECT_DOUBLE_EQ(file->GetBlock(0)->GetSignalCollectionTime(), 0.2);
    // Binding-energy blocks read back in kinetic-energy order.
    std::vector<double> values = labtest::Values(*file->GetBlock(1));
    // Sorting gives up the check on order and compares just the set of values, so the reversal on
    // reading does not matter.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{2, 3, 4, 5, 6}));
}

}  // namespace

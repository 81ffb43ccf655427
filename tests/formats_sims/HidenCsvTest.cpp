// Hiden ".csv" exports: depth profiles of fixed-mass scans and series of
// spectra, the semicolon form, and refused headers.
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/HiddenCSVFile.h"


#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/StringUtil.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

using simstest::Values;

std::string Header(const std::string& rows, const std::string& date, const std::string& scans,
                   const std::vector<std::string>& scan_lines)
{
    std::string t = rows + "\nexport\n" + date + "\nInstrument,MS1,x\n" + scans + "\nscan table\n";
    for (const std::string& s : scan_lines)
        t += s + "\n";
    return t;
}

class HidenCsv : public ::testing::Test {
protected:
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

// Each scan has equal start and end masses, 28 and 32, which makes the file a depth profile with
// one block per scan. The names come from the column titles, with or without quotes.
TEST_F(HidenCsv, DepthProfile)
{
    const std::string text =
        Header("2", "\"Date\", 03/04/99 , \"Time\", 10:20:30", "Scans, 2", {"1,2,3,4,28,28,1,100", "1,2,3,4,32,32,1,50"}) +
        "\"Data\", 2\n\"Cycle\",\"Time\",\"O2\",N2,\n"
        "1, 0:0, 2000000, 5, 7,\n2, 0:0, 4000000, 6, 8,\n";
    // Mixed case is deliberate: this extension is recognised in any spelling, and the output keeps
    // it as written.
    const std::string path = dir.Write("run.CsV", text);
    CConvertDispatcher dispatcher;
    // A copy is passed because ConvertFile replaces its argument, and the original name is needed
    // for the comparison below.
    std::string converted = path;
    ASSERT_TRUE(dispatcher.ConvertFile(converted, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(converted, path + ".vms");
    auto file = convtest::ReadVamas(converted);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetExperiment().GetExperimentMode(), 6);  // SDPSV
    std::string model;
    file->GetExperiment().GetInstrumentModelIdentifier(model);
    EXPECT_EQ(model, "MS1");
    CVamasBlock& o2 = *file->GetBlock(0);
    CVamasBlock& n2 = *file->GetBlock(1);
    EXPECT_EQ(o2.GetBlockIdentifier(), "O2");
    EXPECT_EQ(n2.GetBlockIdentifier(), "N2");
    std::string species;
    n2.GetSpeciesLabel(species);
    // The species label is made from the scan's start mass, while the block identifier is the
    // column title.
    EXPECT_EQ(species, "Mass 32");
    ASSERT_EQ(o2.GetNumberOfCorrespondingVariables(), 9);
    // D = 1 s per species: counts = rate x 1, etch times 0, 1 then 2, 3.
    EXPECT_EQ(Values(o2, 0), (std::vector<double>{0, 1}));
    EXPECT_EQ(Values(o2, 1), (std::vector<double>{5, 6}));
    // The rows lie 2 s apart and the two species share that time, so N2 runs 1 s behind O2: 0 and
    // 2 against 1 and 3.
    EXPECT_EQ(Values(o2, 2), (std::vector<double>{0, 2}));
    EXPECT_EQ(Values(n2, 2), (std::vector<double>{1, 3}));
    EXPECT_EQ(Values(n2, 3), (std::vector<double>{1, 1}));
    EXPECT_EQ(Values(n2, 5), (std::vector<double>{1, 1}));
    // The dwell time of the scan line is in milliseconds: 100 gives 0.1 s.
    EXPECT_DOUBLE_EQ(o2.GetSignalCollectionTime(), 0.1);

    // A file that ends right after its final digit holds all its data.
    const std::string bare = dir.Write("bare.csv", text.substr(0, text.size() - 2));
    ASSERT_EQ(CHiddenCSVFile(ShownReporter()).Convert(bare), 1);
    auto whole = convtest::ReadVamas(bare + ".vms");
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->GetNumberOfBlocks(), 2);
    for (int v = 0; v < n2.GetNumberOfCorrespondingVariables(); ++v)
        EXPECT_EQ(Values(*whole->GetBlock(1), v), Values(n2, v)) << v;
}

// A scan from 1 to 50 in steps of 1 has 50 points, so 200 announced rows make 4 spectra. Only 75
// rows follow: the first spectrum is full, the second has 25 points, and the rest are filled with
// 0 and reported, not refused.
TEST_F(HidenCsv, SpectraAndSemicolonForm)
{
    std::string rows;
    for (int i = 0; i < 75; ++i)
        rows += qx::Format("%d, 00:00:%02d, 0, 0, %d\n", i, i % 60, i + 1);
    const std::string text = Header("200", "Date, 03.04.05 , Time, 10:20:30", "Scans, 1", {"a,b,c,d,1,50,1,1000"}) +
                             "Data, 1\nMass amu, Intensity c/s\n" + rows;
    const std::string path = dir.Write("s.csv", text);
    ASSERT_EQ(CHiddenCSVFile(ShownReporter()).Convert(path), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    EXPECT_EQ(file->GetBlock(3)->GetBlockIdentifier(), "Spectrum 4");
    EXPECT_EQ(file->GetBlock(0)->GetAbscissaLabel(), "Mass");
    const std::vector<double> second = Values(*file->GetBlock(1));
    ASSERT_EQ(second.size(), 50u);
    // The second spectrum begins at row 50, whose value is 51, and its last point read is row 74
    // with 75. The dwell time of 1000 ms is 1 s, so counts equal the rates.
    EXPECT_EQ(second[0], 51.0);
    EXPECT_EQ(second[24], 75.0);
    EXPECT_EQ(second[25], 0.0);  // the file ends inside the second spectrum
    EXPECT_EQ(Values(*file->GetBlock(3))[0], 0.0);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"s.csv: it ends after 25 of the 50 points of spectrum 2 of 4; the points not "
                                       "read are 0"});
    // Drops the message about the short file, so that the check at the end speaks for the
    // semicolon file alone.
    desktop->Clear();

    // Semicolons with decimal commas: start 28, end 28, step 1, dwell 0.1 s.
    const std::string semi = "1;x\nexport\nDate; 03/04/99 ; Time; 10:20:30\nInstrument;MS1;x\nScans; 1\nt\n"
                             "1;2;3;4;28,0;28,0;1,0;100\nData; 1\nCycle;Time;Ar\n1,1,1,1000000,9,\n";
    const std::string spath = dir.Write("semi.csv", semi);
    ASSERT_EQ(CHiddenCSVFile(ShownReporter()).Convert(spath), 1);
    file = convtest::ReadVamas(spath + ".vms");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    // In this form the block is named after the scan's mass, although the column is titled "Ar".
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "Mass 28");
    EXPECT_DOUBLE_EQ(file->GetBlock(0)->GetSignalCollectionTime(), 0.1);
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST_F(HidenCsv, RefusedFiles)
{
    // A sound data part for spectra, added to headers with a fault so that the header alone is to
    // blame.
    const std::string data = "Data, 1\nMass amu, Intensity c/s\n1, 0:0:0, 0, 0, 0, 0, 5\n";
    const std::string date = "Date, 1/2/03 , Time, 1:2:3";
    // The cases run roughly in the order of the file: row count, date, number of scans, scan
    // lines, units line, then the rows. Scans with start 1 and end 2 lead to the checks on
    // spectra; those with 5 and 5 lead to the checks on profiles. A profile row holds four numbers
    // before the species values, so one scan makes the 5 values named in the message.
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        // A ".csv" that is no gas-analyser table says so, not that a write failed.
        {"an ordinary table", "x,y\n1,2\n3,4\n",
         "bad.csv: line 1: \"x,y\" does not begin with the number of data rows, as a Hiden gas-analyser table does"},
        {"no row count", Header("x", date, "Scans, 1", {"a,b,c,d,1,2,1,1"}) + data,
         "bad.csv: line 1: \"x\" does not begin with the number of data rows, as a Hiden gas-analyser table does"},
        {"cut in the header", "2\nexport\n", "bad.csv: it ends at line 3, in its header"},
        {"bad date", Header("2", "Date 1/2/03", "Scans, 1", {"a,b,c,d,1,2,1,1"}) + data,
         "bad.csv: line 3: \"Date 1/2/03\" is not a line \"Date, dd/mm/yy , Time, hh:mm:ss\""},
        {"no scans", Header("2", date, "Scans, 0", {}) + data,
         "bad.csv: line 5: \"Scans, 0\" is not \"Scans, n\" with n from 1 to 1000"},
        {"1001 scans", Header("2", date, "Scans, 1001", {}) + data,
         "bad.csv: line 5: \"Scans, 1001\" is not \"Scans, n\" with n from 1 to 1000"},
        {"a scan line short of its values", Header("2", date, "Scans, 1", {"a,b,c,d,1,2"}) + data,
         "bad.csv: line 7: \"a,b,c,d,1,2\" does not give start, end, step and dwell time after its fourth comma"},
        {"two scans of spectra", Header("2", date, "Scans, 2", {"a,b,c,d,1,2,1,1", "a,b,c,d,1,2,1,1"}) + data,
         "bad.csv: no scan has a fixed mass (start equal to end), so it holds spectra, and spectra come from one scan "
         "where line 5 gives 2"},
        {"no c/s", Header("2", date, "Scans, 1", {"a,b,c,d,1,2,1,1"}) + "Data, 1\nMass amu, cps\n",
         "bad.csv: line 9: \"Mass amu, cps\" is no units line: it names no \"c/s\" after its first character"},
        {"no Data line", Header("2", date, "Scans, 1", {"a,b,c,d,1,2,1,1"}),
         "bad.csv: no \"Data\" line follows its scan lines"},
        {"profile rows beyond the file",
         Header("1000000", date, "Scans, 1", {"a,b,c,d,5,5,1,1"}) + "Data, 1\nC,T,A,\n1,1,1,1,1,\n",
         "bad.csv: line 1 gives 1000000 rows of 5 values, more than its 121 bytes can hold"},
        {"profile cut inside a row",
         Header("2", date, "Scans, 1", {"a,b,c,d,5,5,1,1"}) + "Data, 1\nC,T,A,\n1,1,1,1,1,\n2,2,",
         "bad.csv: data row 2 of 2 (after line 9) ends early or holds text where a number should be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->Clear();
        const std::string path = dir.Write("bad.csv", c.text);
        EXPECT_EQ(CHiddenCSVFile(ShownReporter()).Convert(path), 0);
        EXPECT_FALSE(std::filesystem::exists(path + ".vms"));
        // Exactly one message is expected, so a general failure text beside the reason would fail
        // the case.
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
    }
}

}  // namespace

namespace {

// Units lines of spectra: energy spectra in both forms, and a units text
// that must not stand first.
TEST_F(HidenCsv, SpectrumUnitsLines)
{
    // 10 to 12 in steps of 1 makes three points, and a dwell time of 500 ms turns the rates 4, 5
    // and 6 into 2, 2.5 and 3.
    const std::string head = Header("3", "Date, 1/2/03 , Time, 1:2:3", "Scans, 1", {"a,b,c,d,10,12,1,500"});
    const struct {
        const char* name;
        std::string tail;
        bool energy;
    } cases[] = {
        {"seven numbers", "Data, 1\nEnergy V, Intensity c/s\n1, 0:0:1, 0, 10, 4\n2, 0:0:2, 0, 11, 5\n"
                          "3, 0:0:3, 0, 12, 6\n", true},
        {"units after the scan line", "Data, 1\n\"Scan\", 1\nskipped\n\"V\" , \"c/s\"\n10, 4\n11, 5\n12, 6\n", true},
        {"mass units after the scan line", "Data, 1\nScan\nx\namu, c/s\n10, 4\n11, 5\n12, 6\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("e.csv", head + c.tail);
        ASSERT_EQ(CHiddenCSVFile(ShownReporter()).Convert(path), 1);
        auto file = convtest::ReadVamas(path + ".vms");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        const CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.GetAbscissaLabel(), c.energy ? "Kinetic Energy" : "Mass");
        // "V" in the units line means an energy axis in eV; "amu" means a mass axis.
        EXPECT_EQ(block.GetAbscissaUnits(), c.energy ? kUnitsEV : kUnitsU);
        EXPECT_EQ(Values(block), (std::vector<double>{2, 2.5, 3}));  // counts per second x 0.5 s
        EXPECT_DOUBLE_EQ(block.GetDisplayAbscissaStart(), 10.0);
    }
    EXPECT_TRUE(desktop->Messages().empty());
    // "amu" opens the line here, and directly after "Data" it counts only behind the first
    // character, as in "Mass amu". The same text was accepted above because it followed a "Scan"
    // line.
    const std::string first = dir.Write("f.csv", head + "Data, 1\namu, c/s\n1, 0:0:1, 0, 10, 4\n");
    EXPECT_EQ(CHiddenCSVFile(ShownReporter()).Convert(first), 0);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"f.csv: line 9: \"amu, c/s\" is no units line: it names neither \"amu\" nor "
                                       "\"V\" after its first character"});
}

// The mass parameters of profile blocks: the name as a formula and as an
// element, else the scan's mass.
TEST_F(HidenCsv, ProfileMassParameters)
{
    CScopedSettings settings;
    const std::string text =
        Header("1", "Date, 1/2/03 , Time, 1:2:3", "Scans, 2", {"1,2,3,4,16,16,1,100", "1,2,3,4,44,44,1,100"}) +
        "Data, 1\nCycle,Time,O,Xq,\n1, 0:0, 1000000, 5, 7,\n";
    const std::string path = dir.Write("m.csv", text);
    ASSERT_EQ(CHiddenCSVFile(ShownReporter()).Convert(path), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    CVamasBlock& o = *file->GetBlock(0);
    CVamasBlock& xq = *file->GetBlock(1);
    // A tolerance is needed because these masses come from tables; the fallback values below are
    // copied from the scan line and compared exactly.
    EXPECT_NEAR(simstest::Parameter(o, "SNMS Signal Mass"), 15.995, 0.01);
    EXPECT_NEAR(simstest::Parameter(o, "SNMS Mass per Mole"), 15.999, 0.01);
    EXPECT_EQ(simstest::Parameter(o, "SNMS % Weight"), 0.0);
    EXPECT_EQ(simstest::Parameter(xq, "SNMS Signal Mass"), 44.0);
    EXPECT_EQ(simstest::Parameter(xq, "SNMS Mass per Mole"), 44.0);
}

}  // namespace

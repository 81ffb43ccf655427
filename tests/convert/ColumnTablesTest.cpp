// Kinetic and binding energy column files, tab-separated region exports
// and image-stack index files.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <filesystem>

namespace {

// Each text is written to a scratch folder and converted. The converter changes the path passed to
// it to that of its output, so the same variable then opens the VAMAS file. Refusals are checked
// by return code, by message and by the absence of an output.
TEST(EnergyColumns, DatasetAndFiveColumnTables)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    std::string dataset = dir.Write("ds.txt", "Dataset: Sample 1: 3 (Au foil)\nDwell Time (s) 0.1\nNumber of sweeps 5\n"
                                              "KE BE I T\n1100 386.6 10 0.9\n1100.5 386.1 20 0.8\n1101 385.6 30 0.7\n");
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(dataset, 0), CInputFilter::kConverted);
    // The photon energy is the sum of the two energy columns, 1100 + 386.6 = 1486.6, and the
    // filter writes it back into the caller's settings.
    EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 1486.6);
    auto file = convtest::ReadVamas(dataset);
    ASSERT_TRUE(file);
    CVamasBlock& block = *file->GetBlock(0);
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    EXPECT_EQ(x, (std::vector<double>{1100, 1100.5, 1101}));
    EXPECT_EQ(y, (std::vector<double>{5, 10, 15}));  // x 0.1 s x 5 sweeps
    EXPECT_EQ(block.GetSampleIdentifier(), "Au foil");
    EXPECT_EQ(block.GetNumberOfScans(), 5);
    if (convtest::HaveProgram("xyconv")) {
        const auto oracle = convtest::ReadWithXyconv(dataset, "vamas");
        ASSERT_EQ(oracle.size(), 1u);
        // Column 2, counted from zero, is the third: the T values pass through unscaled, while the
        // counts were divided by dwell time and sweeps.
        EXPECT_EQ(oracle[0].columns.at(2), (std::vector<double>{0.9, 0.8, 0.7}));
    }
    // The parentheses hold a number here, not a name as in "(Au foil)", so the sample identifier
    // falls back to the file's own name.
    std::string numbers = dir.Write("ds2.txt", "Dataset: x: 3 (4)\nDwell Time (s) 1\nNumber of sweeps 1\nt\n1 2 3 4\n");
    ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertDatasetTable(numbers), CInputFilter::kConverted);
    file = convtest::ReadVamas(numbers);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetBlock(0)->GetSampleIdentifier(), "ds2.txt");
    // A file refused says why.
    const struct {
        const char* text;
        bool dataset;
        int expected;
        const char* why;
    } bad[] = {
        {"Dataset: x: words\nDwell Time (s) 1\n", true, CInputFilter::kBadValue,
         "line 1: \"Dataset\" gives no number after its last colon"},
        {"Dataset: x: 3\nDwell Time (s) long\n", true, CInputFilter::kBadValue,
         "line 2: \"Dwell Time (s)\" does not read as a number"},
        {"Dataset: x: 3\nDwell Time (s) 1\nNumber of sweeps many\n", true, CInputFilter::kBadValue,
         "line 3: \"Number of sweeps\" does not read as a number"},
        {"Dataset: x: 3\nDwell Time (s) 1\nNumber of sweeps 1\nt\n1 2 3\n", true, CInputFilter::kNotConverted,
         "no line of it holds 4 numbers"},
        {"Spectra ASCII data\ntitles\n1 2 3 4\n", false, CInputFilter::kNotConverted, "no line of it holds 5 numbers"},
    };
    // The converters are called directly, so the refusal comes from the reader under test and not
    // from the sniffing. Each case gets a new filter, so its m_error_text cannot be left over from
    // the case before.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        std::string p = dir.Write("bad.txt", c.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(c.dataset ? f.ConvertDatasetTable(p) : f.ConvertFiveColumnTable(p), c.expected);
        EXPECT_EQ(f.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }

    std::string five = dir.Write("five.txt", "Spectra ASCII data for data set...\ntitles\n1100.0 386.6 500 250 0.9\n"
                                             "1100.5 386.1 600 300 0.9\n");
    CInputFilter f5(settings, ShownReporter());
    ASSERT_EQ(f5.ConvertSniffedTextFile(five, 0), CInputFilter::kConverted);
    file = convtest::ReadVamas(five);
    ASSERT_TRUE(file);
    // The collection time is the third column over the fourth: 500 / 250 = 2 s, and 600 / 300
    // gives the same on the next row. The intensities stay the undivided third column.
    EXPECT_DOUBLE_EQ(file->GetBlock(0)->GetSignalCollectionTime(), 2.0);
    convtest::BlockXY(*file->GetBlock(0), x, y);
    EXPECT_EQ(y, (std::vector<double>{500, 600}));
}

std::string RegionExport(const std::string& values, const std::string& data)
{
    return "Region\tGroup\tCAE\tCRR\tDivide by Ten\n" + values + "\na\nb\nc\n" + data;
}

// A values line: fields 1..16 and the number of scans.
std::string Values(double start, double step, const char* mode, const char* divide, const char* name)
{
    // Counted from 1, start is field 4, step 6, the dwell 8, mode 9, divide 12 and name 13. The
    // scans come last, as field 17.
    return "1\t2\t3\t" + std::to_string(start) + "\t0\t" + std::to_string(step) + "\t7\t0.2\t" + mode + "\t20\tHigh\t" +
           divide + "\t" + name + "\t14\t15\t16\t3";
}

// Two regions with the same data lines but opposite steps go into one file, so the differences
// between their blocks come from the values lines alone.
TEST(RegionExportTable, RegionsBecomeKineticBlocks)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    const std::string data = "1200 10\n1199.9 20\n1199.8 30\n";
    const std::string text = RegionExport(Values(1200, -0.1, "CRR", "false", "C 1s"), data) +
                             RegionExport(Values(1199.8, 0.1, "CAE", "TRUE", "O 1s"), data);
    // The text names no X-ray source; "Mg" stands only in the file name. The energies expected
    // below are 1253.6 minus the kinetic energy.
    std::string path = dir.Write("Anode Mg export.txt", text);
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    // Kinetic 1200 falling by 0.1 becomes binding 53.6 rising by 0.1, so the counts keep their
    // order.
    EXPECT_NEAR(x[0], 1253.6 - 1200, 1e-9);
    EXPECT_NEAR(x[1] - x[0], 0.1, 1e-9);
    EXPECT_EQ(y, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(file->GetBlock(0)->GetAnalyserMode(), 1);
    EXPECT_EQ(convtest::SourceLabel(*file->GetBlock(0)), "Mg");
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfScans(), 3);
    convtest::BlockXY(*file->GetBlock(1), x, y);
    // The axis comes from start and step, not from the first data column. Three points from 1199.8
    // by 0.1 end at 1200.0, which is binding 53.6 and comes first, so the last count, 30, leads
    // and becomes 3.
    EXPECT_NEAR(x[0], 1253.6 - (1199.8 + 0.2), 1e-9);
    EXPECT_EQ(y, (std::vector<double>{3, 2, 1}));  // reversed and divided by ten
    EXPECT_EQ(file->GetBlock(1)->GetAnalyserMode(), 0);
    EXPECT_EQ(file->GetBlock(1)->GetBlockIdentifier(), "O 1s");

    // A file refused says why.
    std::string empty_field = RegionExport(Values(1200, -0.1, "FRR", "false", "C 1s"), data);
    // Field 7 becomes empty and field 8 becomes "x0.2"; the empty field is the one that matters.
    empty_field.replace(empty_field.find("\t7\t"), 3, "\t\tx");
    std::string no_scans = RegionExport(Values(1200, -0.1, "CRR", "false", "C 1s"), data);
    // The last tab stays, so field 17 is there but empty.
    no_scans.replace(no_scans.find("\t16\t3"), 6, "\t16\t");
    std::string letter = RegionExport(Values(1200, -0.1, "CRR", "false", "C 1s"), data);
    letter.replace(letter.find("\t0.2\t"), 5, "\tslow\t");
    // Runs of lines are counted between title lines whatever they hold, so one stray line before
    // two regions makes three runs. A title line needs only "Region", "CAE" and "CRR", so the
    // short one at the end counts as a third region without a run.
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } bad[] = {
        {"no title line", data, "no line names its columns (\"Region\", \"CAE\" and \"CRR\")"},
        {"a stray line first", "stray line\n" + text,
         "it names 2 regions, but 3 runs of data lines (a region without data, or lines before the first)"},
        {"a header cut short", text + "Region\tCAE\tCRR\n", 
         "it names 3 regions, but 2 runs of data lines (a region without data, or lines before the first)"},
        // Fields end at an empty one: the scans are then not a number.
        {"an empty field", empty_field, "line 2: region 1 gives no number of scans after its fields"},
        {"no scans", no_scans, "line 2: region 1 gives no number of scans after its fields"},
        {"a dwell that is no number", letter, "line 2: field 8 of region 1 (\"slow\") is not a number"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        std::string p = dir.Write("bad.txt", c.text);
        CInputFilter f(settings, ShownReporter());
        // Here a field that is not a number also gives kNotConverted, where the dataset table
        // gives kBadValue.
        EXPECT_EQ(f.ConvertRegionTable(p), CInputFilter::kNotConverted);
        EXPECT_EQ(f.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
}

TEST(ImageStackList, ListedTiffsBecomeAnEnergyStack)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    // A 2 x 2 8-bit uncompressed little-endian TIFF.
    auto tiff = [](unsigned char v) {
        // The length is given because the header holds zero bytes, at the first of which a plain C
        // string would end. Its last four bytes put the directory at offset 8.
        std::string t("II*\0\x08\0\0\0", 8);
        auto u16 = [&](int x) { t += static_cast<char>(x & 255); t += static_cast<char>(x >> 8); };
        auto u32 = [&](unsigned x) { u16(static_cast<int>(x & 0xffff)); u16(static_cast<int>(x >> 16)); };
        const int entries = 8;
        u16(entries);
        // An entry takes 2 + 2 + 4 + 4 = 12 bytes. A 16-bit value may be written as 32 bits
        // because in little-endian order it fills the low bytes first.
        auto entry = [&](int tag, int type, unsigned count, unsigned value) { u16(tag); u16(type); u32(count); u32(value); };
        // The pixels follow the header, the entry count, the entries and the link to a next
        // directory: 8 + 2 + 96 + 4 = 110. Adding an entry means raising the entries constant, or
        // this offset and the count go wrong.
        const unsigned data = 8 + 2 + entries * 12 + 4;
        // TIFF wants the entries in ascending tag order. These give width and height 2, 8 bits, no
        // compression, and one strip of 2 rows and 4 bytes at the data offset.
        entry(256, 3, 1, 2);
        entry(257, 3, 1, 2);
        entry(258, 3, 1, 8);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, 1);
        entry(273, 4, 1, data);
        entry(278, 3, 1, 2);
        entry(279, 4, 1, 4);
        // A zero link ends the chain of directories.
        u32(0);
        for (int i = 0; i < 4; ++i)
            t += static_cast<char>(v + i);
        return t;
    };
    // Image numbers are padded to three digits, so 7 is looked for as 007, while 1234 keeps its
    // four.
    dir.Write("run5_007.tif", tiff(10));
    dir.Write("run5_1234.tif", tiff(20));
    // Lines before the first entry that do not read as a number and an energy, such as "header",
    // are passed over.
    std::string path = dir.Write("RUN5_INFO.TXT", "ImageNum_ STV_ MOBJ_ Mesh_\nheader\n7 100.5\n1234 101.5\n");
    std::filesystem::rename(dir.Path("RUN5_INFO.TXT"), dir.Path("run5_INFO.TXT"));
    path = dir.Path("run5_INFO.TXT");
    CInputFilter filter(settings, ShownReporter());
    const int result = filter.ConvertSniffedTextFile(path, 0);
    ASSERT_EQ(result, CInputFilter::kConverted);
    // The output name replaces the extension, where the column tables append ".vms" to the whole
    // name.
    EXPECT_EQ(path, dir.Path("run5_INFO.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetExperimentalVariableValueAt(0), 101.5);
    EXPECT_EQ(file->GetBlock(0)->GetSampleIdentifier(), "run5");

    // A list whose only "_" stands in its folder's name takes the prefix
    // from that name.
    std::filesystem::create_directories(dir.Path("run5_lists"));
    // The prefix ends at the "_" of the folder's name, so image 7 is the run5_007.tif beside that
    // folder, not one inside it.
    std::string in_folder = dir.Write("run5_lists/list.txt", "ImageNum_ STV_ MOBJ_ Mesh_\n7 99.5\n");
    ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertImageStackList(in_folder), CInputFilter::kConverted);
    EXPECT_EQ(in_folder, dir.Path("run5_lists/list.vms"));
    file = convtest::ReadVamas(in_folder);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(file->GetBlock(0)->GetSampleIdentifier(), "run5");

    // A list refused says why.
    const struct {
        const char* text;
        std::string why;
    } bad[] = {
        {"ImageNum_ STV_ MOBJ_ Mesh_\n7 100.5\n8 100\n",
         "the image " + dir.Path("run5_008.tif") + ", number 2 of its list, is not there"},
        {"ImageNum_ STV_ MOBJ_ Mesh_\n7 100.5\n-8 100\n", "line 3 is not an image number and an energy"},
        {"ImageNum_ STV_ MOBJ_ Mesh_\n", "no line of it reads as an image number and an energy"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        std::string p = dir.Write("run5_list.txt", c.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertImageStackList(p), CInputFilter::kNotConverted);
        EXPECT_EQ(f.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("run5_list.vms")));
    }
    // The prefix is looked for in the whole path: only a scratch folder
    // without "_" in its path can show a list with none.
    std::string no_underscore = dir.Write("list.txt", "ImageNum_ STV_ MOBJ_ Mesh_\n7 100\n");
    if (no_underscore.find('_') == std::string::npos) {
        // The list itself is well formed, so only the missing prefix can refuse it, and that gives
        // kBadValue instead of the kNotConverted of the cases above.
        EXPECT_EQ(CInputFilter(settings, ShownReporter()).ConvertImageStackList(no_underscore),
                  CInputFilter::kBadValue);
    }
}

}  // namespace

// Sectioned Cameca depth profiles: species tables, the etch-time axis
// rebuilt from the counting and waiting times, the beam-blanking warning.
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/CamecaASCIIFile.h"

#include "convert/ConvertDispatcher.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

using simstest::Values;

std::string Sectioned(const char* waiting, double second_time, const std::string& reference = "Reference signal : Yes")
{
    // "species 3" is searched for and replaced by the tests that need another point count, so its
    // spelling must stay as it is.
    std::string t = "*** ACQUISITION PARAMETERS\nunused\n# of data point/species 3\nSputtering for waiting time : ";
    t += waiting;
    // Each species waits 0.5 s twice and counts for 1, 2 or 3 s. One round of the three takes 1 +
    // 2 + 3 = 6 s by counting alone and 9 s with the 3 s of waiting.
    t += "\n" + reference + "\nTotal sputtering time (s) 42\n\n*** MEASUREMENT CONDITIONS\na\nb\nc\n"
         "Si | silicon | x | y | 0.5 | 0.5 | 1 |\n 16O | oxygen | x | y | 0.5 | 0.5 | 2 |\nC | carbon | x | y | 0.5 | 0.5 | 3 |\n\n"
         "*** REFERENCE SIGNAL RESULTS\n1\n2\n3\n4\nIntensity (c/s) 1e6\n*** DATA START\nh1\nh2\nh3\nh4\n";
    // A row holds a time and a rate for each species in turn. With second_time 6 the second row is
    // "6 10 7 20 8 30". The rates stay at 10, 20 and 30, so a block filled from the wrong column
    // shows at once.
    for (int k = 0; k < 3; ++k)
        t += qx::Format("%g 10 %g 20 %g 30\n", k * second_time, k * second_time + 1, k * second_time + 2);
    return t;
}

class CamecaSectioned : public ::testing::Test {
protected:
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

// With "No" and rows 6 s apart, the counting times agree with the file's own times and are used.
// With rows 9 s apart they do not, so the waits are counted in and the message is expected. With
// "Yes" the waits are counted in from the start, and file times that repeat in each row raise no
// message.
TEST_F(CamecaSectioned, EtchTimesFollowTheCountingAndWaitingTimes)
{
    struct Case {
        const char* name;
        const char* waiting;
        double second_time;
        bool warning;
        double cycle;
        // Start of each species within the first round, the sum of what the species before it
        // take. Counting only gives 0, 1 and 1 + 2 = 3; with 1 s of waiting each it is 0, 2 and 2
        // + 3 = 5.
        std::vector<double> offsets;
    } cases[] = {
        {"counting only, times agree", "No", 6, false, 6, {0, 1, 3}},
        {"counting only, times disagree", "No", 9, true, 9, {0, 2, 5}},
        {"waiting times sputtered", "Yes", 0, false, 9, {0, 2, 5}},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("p.dp_rpc_asc", Sectioned(c.waiting, c.second_time));
        desktop->Clear();
        CConvertDispatcher dispatcher;
        ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok()) << c.name;
        // ConvertFile changes its path argument to the name of the file it wrote, so the path read
        // and removed further down is the VAMAS file and not the export.
        EXPECT_EQ(path, dir.Path("p.dp_rpc_asc.vms")) << c.name;
        // The list must be tested for being empty first, because front() on an empty vector is
        // undefined.
        EXPECT_EQ(!desktop->Messages().empty() && desktop->Messages().front() == "Check beam blanking field!", c.warning)
            << c.name;
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr) << c.name;
        ASSERT_EQ(file->GetNumberOfBlocks(), 3);
        for (int j = 0; j < 3; ++j) {
            CVamasBlock& block = *file->GetBlock(j);
            const double t0 = c.offsets[static_cast<std::size_t>(j)];
            // Exact comparison works because these times are small whole numbers, which a double
            // holds without rounding.
            EXPECT_EQ(Values(block, 2), (std::vector<double>{t0, t0 + c.cycle, t0 + 2 * c.cycle})) << c.name << j;
            // Counts are the rate times the counting time alone: 10 x 1, 20 x 2 and 30 x 3 give
            // 10, 40 and 90. Waiting does not enter, so all three cases expect the same.
            EXPECT_EQ(Values(block, 1), std::vector<double>(3, 10.0 * (j + 1) * (j + 1))) << c.name << j;
            e_units units = kUnitsDimensionless;
            double value = 0.0;
            ASSERT_TRUE(block.GetAdditionalParameter("CAMECA Total Sputter Time", units, value));
            EXPECT_DOUBLE_EQ(value, 42.0);
            ASSERT_TRUE(block.GetAdditionalParameter("CAMECA Reference Signal", units, value));
            EXPECT_DOUBLE_EQ(value, 1e6);
        }
        // "16O" gives its letters as the species, while "Si", which has no mass number, takes the
        // second column of the table.
        EXPECT_EQ(convtest::Species(*file->GetBlock(1)), "O");
        EXPECT_EQ(convtest::Species(*file->GetBlock(0)), "silicon");
        // Each case uses the same file name, so the output is removed before the next one starts.
        std::filesystem::remove(path);
    }
}

TEST_F(CamecaSectioned, RefusedFiles)
{
    std::string six_bars = Sectioned("No", 6);
    // Takes one bar out of the Si line, which leaves six where the layout needs seven.
    six_bars.replace(six_bars.find("| 1 |"), 5, " 1 |");
    std::string unended = Sectioned("No", 6);
    // Five characters less turn the last row into "12 10 13 20 1": five numbers where three
    // species need six.
    unended.resize(unended.size() - 5);
    std::string many_points = Sectioned("No", 6);
    // The rows stay intact here; only the count is out of proportion to the data behind it.
    many_points.replace(many_points.find("species 3"), 9, "species 900000000");
    // An export of the same sections with ";" between names and values.
    std::string semicolons = Sectioned("No", 6);
    semicolons.replace(semicolons.find("species 3"), 9, "species;181");
    const struct {
        std::string text, reason;
    } refused[] = {
        {six_bars, "bad.dp_asc: line 12: \"Si | silicon | x | y | 0.5 | 0.5  1 |\" does not give a name, two waiting "
                   "times and a counting time between seven \"|\""},
        {unended, "bad.dp_asc: data row 3 of 3 (line 29) ends early or holds text where a number should be"},
        {many_points, "bad.dp_asc: its 900000000 points of 3 species cannot fit in the data that follow"},
        {semicolons, "bad.dp_asc: line 3: \"# of data point/species;181\" gives its value after \";\": that is not "
                     "the layout read, whose values follow their names after blanks"},
    };
    for (const auto& c : refused) {
        desktop->Clear();
        std::string path = dir.Write("bad.dp_asc", c.text);
        CConvertDispatcher dispatcher;
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.reason, c.reason);
        // The reason is the one word said: no message box beside it.
        EXPECT_TRUE(desktop->Messages().empty()) << c.reason;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.dp_asc.vms")));
    }
    // A last row without a line break is read whole.
    std::string last = Sectioned("No", 6);
    // Only the line break goes, so the text ends on the last digit of "30" and the count must
    // still be 30 x 3 = 90.
    last.pop_back();
    {
        std::string path = dir.Write("last.dp_asc", last);
        CConvertDispatcher dispatcher;
        ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Values(*file->GetBlock(2), 1), std::vector<double>(3, 90.0));
    }
    // Without "Yes" there is no reference parameter.
    std::string path = dir.Write("n.dp_asc", Sectioned("No", 6, "Reference signal : No"));
    CConvertDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    e_units units = kUnitsDimensionless;
    double value = 0.0;
    EXPECT_FALSE(file->GetBlock(0)->GetAdditionalParameter("CAMECA Reference Signal", units, value));
}

// Without "*** DATA START" the rows start at line 5 of the file; a
// reference flag without its section gives the reference 1; a single
// point per species cannot show the cycle, so counting only is doubted.
TEST_F(CamecaSectioned, OptionalSectionsAndSinglePoints)
{
    const std::string full = Sectioned("No", 6);
    const std::size_t data = full.find("*** DATA START");
    const std::string rows = full.substr(full.find("h4\n") + 3);
    const std::string no_data_start = "a\nb\nc\nd\n" + rows + "\n" + full.substr(0, data);
    std::string no_reference = full;
    // Cuts the results section up to the data heading. The line "Reference signal : Yes" is
    // spelled in other case, is not matched, and stays.
    no_reference.erase(no_reference.find("*** REFERENCE"), data - no_reference.find("*** REFERENCE"));
    // The first row is 15 characters long with its line break, so the text ends right after one
    // complete row.
    std::string one_point = full.substr(0, full.find("0 10 1 20 2 30\n") + 15);
    one_point.replace(one_point.find("species 3"), 9, "species 1");
    const struct {
        const char* name;
        std::string text;
        double reference;
        // Carbon comes third, so its times show both offset and cycle: 3, 3 + 6 and 3 + 12. The
        // lone point is placed at 5, the offset with waiting times counted in.
        std::vector<double> carbon_times;
        bool warning;
    } cases[] = {
        {"no data start", no_data_start, 1e6, {3, 9, 15}, false},
        {"no reference section", no_reference, 1.0, {3, 9, 15}, false},
        {"one point", one_point, 1e6, {5}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->Clear();
        const std::string path = dir.Write("o.dp_asc", c.text);
        // Called directly, the reader takes the layout as a mode, here 1 for the sectioned form,
        // and returns 1 on success. The path is left alone, so the output is looked for under path
        // + ".vms".
        ASSERT_EQ(CCamecaASCIIFile(ShownReporter()).Convert(path, 1), 1);
        EXPECT_EQ(desktop->Messages(), c.warning ? std::vector<std::string>{"Check beam blanking field!"}
                                                 : std::vector<std::string>{});
        auto file = convtest::ReadVamas(path + ".vms");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 3);
        EXPECT_EQ(Values(*file->GetBlock(2), 2), c.carbon_times);
        e_units units = kUnitsDimensionless;
        double value = 0.0;
        ASSERT_TRUE(file->GetBlock(0)->GetAdditionalParameter("CAMECA Reference Signal", units, value));
        EXPECT_DOUBLE_EQ(value, c.reference);
    }
}

}  // namespace

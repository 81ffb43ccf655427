// Sectioned KEY/VALUE spectra, EasyView mass scans and Eclipse standard
// data transfer text.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Builds a sectioned spectrum file with two regions, whose header and values lines the first two
// tests vary. Region 1 is fixed: C1s, a negative step, time 0.05 and three points. Region 2 takes
// its element from the caller and has a positive step, time 0 and two points, so the pair covers
// both energy directions and both kinds of time. The source text goes ahead of the first region,
// and the extra text goes at the end of region 2's header, just before "SECTION, Data". Both must
// bring their own line ends.
std::string SectionFile(const std::string& element2, const std::string& source, const std::string& extra = "")
{
    return "KEY, VALUE\n" + source +
           "SECTION, SpectralRegion Scalars 1\nElement, C1s\nPassEnergy, 20\nAcqTime, 0.05\nEVPerStep, -0.1\n"
           "AcqLower, 280\nAcqUpper, 290\nNoDataPts, 3\n"
           "SECTION, SpectralRegion Scalars 2\nElement, " + element2 + "\nPassEnergy, 50\nAcqTime, 0\nEVPerStep, 0.1\n"
           "AcqLower, 280\nAcqUpper, 290\nNoDataPts, 2\n" + extra + "SECTION, Data\nIntensity,10,20,30\nIntensity,1,2\n";
}

TEST(SectionedSpectra, RegionsNamesAndScaling)
{
    // The temporary directory and the settings are declared before the filter, so they are
    // destroyed after it.
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    // The source line carries its energy here, 1253.6, and the kinetic energies below are worked
    // out from it.
    std::string path = dir.Write("data.csv", SectionFile("XRF", "XraySource, Mg 1253.6\n"));
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(path, dir.Path("data.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    CVamasBlock& c1s = *file->GetBlock(0);
    std::vector<double> x, y;
    convtest::BlockXY(c1s, x, y);
    // The region runs from 280 to 290 in binding energy with a step of -0.1, so it starts at the
    // upper limit: 1253.6 - 290 = 963.6, and kinetic energy rises by 0.1 per point.
    EXPECT_NEAR(x[0], 1253.6 - 290, 1e-9);
    EXPECT_NEAR(x[1] - x[0], 0.1, 1e-9);
    // Values are multiplied by the region's "AcqTime": 30 * 0.05 = 1.5.
    EXPECT_NEAR(y[2], 30 * 0.05, 1e-12);
    // "C1s" is split into element and transition, and the block identifier joins both with the
    // region number.
    EXPECT_EQ(convtest::Species(c1s), "C");
    EXPECT_EQ(convtest::Transition(c1s), "1s");
    EXPECT_EQ(c1s.GetBlockIdentifier(), "C 1s 1");
    EXPECT_EQ(convtest::SourceLabel(c1s), "Mg");
    EXPECT_EQ(c1s.GetAbscissaLabel(), "Kinetic Energy");
    CVamasBlock& xrf = *file->GetBlock(1);
    convtest::BlockXY(xrf, x, y);
    // Stored from 973.6 down by 0.1; read back in increasing order.
    EXPECT_NEAR(x[1], 1253.6 - 280, 1e-9);
    // Region 2 has a positive step and so starts at the lower limit: 1253.6 - 280 = 973.6, then
    // 973.5. That makes 973.6 the second point once the order is rising.
    EXPECT_NEAR(x[1] - x[0], 0.1, 1e-9);
    // The values turn round together with the energies: 1 belongs to 973.6 and 2 to 973.5. They
    // are unscaled although "AcqTime" is 0; multiplying by that time would wipe them out.
    EXPECT_EQ(y, (std::vector<double>{2, 1}));
    // "XRF" has no transition to split off, so the identifier is the name and the region number
    // alone.
    EXPECT_EQ(xrf.GetBlockIdentifier(), "XRF 2");
    EXPECT_EQ(xrf.GetAbscissaLabel(), "Kinetic Energy");
    std::vector<std::string> comments;
    file->GetExperiment().GetCommentLines(comments);
    // Header lines are kept as comments of the experiment, up to but not including the line that
    // starts the data.
    EXPECT_NE(std::find(comments.begin(), comments.end(), "NoDataPts, 2"), comments.end());
    EXPECT_EQ(std::find(comments.begin(), comments.end(), "SECTION, Data"), comments.end());

    // This source line names Mg but gives no energy, unlike the one above; the energy then falls
    // back to 1486.6 whatever the name says.
    std::string survey = dir.Write("s.csv", SectionFile("Survey", "XraySource, Mg\n"));
    ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertSectionFile(survey), CInputFilter::kConverted);
    file = convtest::ReadVamas(survey);
    ASSERT_TRUE(file);
    EXPECT_EQ(convtest::Species(*file->GetBlock(1)), "Survey");
    // A time of 0 is stored as 1, which agrees with the unscaled values of region 2 above.
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetSignalCollectionTime(), 1.0);
    double energy = 0.0;
    file->GetBlock(0)->GetSourceEnergy(energy);
    EXPECT_DOUBLE_EQ(energy, 1486.6);

    // In order: a third "AcqTime" for two regions, no region at all, a missing values line and a
    // point count far beyond the file. The third cuts 12 of the 14 characters of "Intensity,1,2"
    // and its line end, leaving "In", which is no values line.
    const std::string bad[] = {
        SectionFile("Survey", "", "AcqTime, 1\n"),
        "KEY, VALUE\nSECTION, Data\n",
        SectionFile("Survey", "").substr(0, SectionFile("Survey", "").size() - 12),  // one values line
        SectionFile("Survey", "").replace(SectionFile("Survey", "").find("NoDataPts, 3"), 12, "NoDataPts, 900000000"),
    };
    for (const std::string& text : bad) {
        std::string p = dir.Write("bad.csv", text);
        EXPECT_EQ(CInputFilter(settings, ShownReporter()).ConvertSectionFile(p), CInputFilter::kNotConverted) << text;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.vms")));
    }
}

// A header line that names "Intensity," is no region's values: the values
// lines follow "SECTION, Data". A file refused says why.
TEST(SectionedSpectra, HeaderLinesAreNoValuesAndRefusalsSayWhy)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    // The note lands in the header of region 2. If the search for values began there, region 1
    // would be given text in place of its numbers.
    std::string path = dir.Write("note.csv", SectionFile("Survey", "Note, Intensity, in counts per second\n"));
    ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertSectionFile(path), CInputFilter::kConverted);
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    // Time 0.05 belongs to region 1. Writing the products out gives the same doubles as the
    // scaling, so an exact comparison works.
    EXPECT_EQ(y, (std::vector<double>{10 * 0.05, 20 * 0.05, 30 * 0.05}));

    const std::string good = SectionFile("Survey", "");
    // Each text replaced below occurs once in the file: "PassEnergy, 50" is only in region 2 and
    // "NoDataPts, 3" only in region 1, so one edit spoils one region.
    const auto edit = [&good](const std::string& from, const std::string& to) {
        return convtest::Replaced(good, from, to);
    };
    const struct {
        const char* name;
        std::string text;
        // A key has to give as many readable values as there are regions, so one "AcqTime" too
        // many (3 for 2) and one "PassEnergy" that does not read (1 for 2) fail the same check.
        // The point counts are added up over the regions: 900000000 + 2 = 900000002.
        const char* why;
    } cases[] = {
        {"no region", "KEY, VALUE\nSECTION, Data\n", "no \"SECTION, SpectralRegion Scalars\" line names a region"},
        {"a time too many", SectionFile("Survey", "", "AcqTime, 1\n"),
         "its header names 2 regions but gives 3 \"AcqTime,\" values that read"},
        {"a pass energy that does not read", edit("PassEnergy, 50", "PassEnergy, high"),
         "its header names 2 regions but gives 1 \"PassEnergy,\" values that read"},
        {"no points", edit("NoDataPts, 2", "NoDataPts, 0"), "region 2 gives 0 points (\"NoDataPts,\")"},
        {"points beyond the file", edit("NoDataPts, 3", "NoDataPts, 900000000"),
         "its regions give 900000002 points, more than the file holds"},
        {"a values line missing", good.substr(0, good.size() - 12),
         "the file ends before the values line (\"Intensity,\") of region 2 of 2"},
        {"values short", edit("Intensity,10,20,30", "Intensity,10,20"),
         "the values line of region 1 holds 2 values that read, fewer than its 3 points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string p = dir.Write("bad.csv", c.text);
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertSectionFile(p), CInputFilter::kNotConverted);
        // The filter is a named object here, because its error text is read after the call.
        EXPECT_EQ(filter.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.vms")));
    }
}

TEST(EasyView, TimeStampMinutes)
{
    // Stamps are day first: "01/02/2010" is 1 February. The function wants the time before the
    // date, in the order hour, minute, second, day, month, year.
    auto minutes = [](const char* stamp) {
        // Fields that sscanf cannot fill stay 0.
        int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
        std::sscanf(stamp, "%d/%d/%d %d:%d:%d", &d, &mo, &y, &h, &mi, &s);
        return CInputFilter::TimeStampToMinutes(h, mi, s, d, mo, y);
    };
    // Differences checked against Python datetime.
    EXPECT_DOUBLE_EQ(minutes("01/02/2010 00:01:00") - minutes("31/01/2010 23:59:00"), 2.0);
    // Crossing midnight and the end of a year still gives two minutes, so the day, month and year
    // parts must join without a gap.
    EXPECT_DOUBLE_EQ(minutes("01/01/2010 00:01:00") - minutes("31/12/2009 23:59:00"), 2.0);
    // 2012 is a leap year, so 29 February to 1 March is one day, 1440 minutes.
    EXPECT_DOUBLE_EQ(minutes("01/03/2012 12:00:00") - minutes("29/02/2012 12:00:00"), 1440.0);
    // Day 0 is no date, and the result is 0 rather than a count for the day before the first.
    EXPECT_DOUBLE_EQ(minutes("00/03/2012 12:00:00"), 0.0);
    // 1970-01-01 00:00 is 731 days after 1968-01-01; day 1 counts as one day.
    EXPECT_DOUBLE_EQ(minutes("01/01/1970 00:00:30"), (731 + 1) * 1440.0 + 0.5);
    // A huge year is computed, not iterated.
    EXPECT_GT(minutes("01/01/2000000000 00:00:00"), 0.0);
}

// Builds a scan file of six lines: three of header, the column titles, then two scan rows two
// minutes apart across a month end. Fields are separated by tabs: time stamp, cycle, one value per
// channel, then a total that lies beyond the two channels the header announces. The flag decides
// whether the last row has its line end.
std::string EasyViewFile(bool final_line_end)
{
    std::string t = "\"Software version\"\t\"EasyView 3\"\n\"Channel count\" 2\n[Scan Data]\n"
                    "\"Time\"\t\"Cycle\"\t\"Mass 18\"\t\"Mass 28.5\"\t\"Total\"\n"
                    "\"31/01/2010 23:59:00\"\t1\t5\t6\t11\n"
                    "\"01/02/2010 00:01:00\"\t2\t7\t8\t15";
    return final_line_end ? t + "\n" : t;
}

TEST(EasyView, ScanRowsBecomeMassSpectra)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    std::string path = dir.Write("rga.txt", EasyViewFile(true));
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(path, dir.Path("rga.vms"));
    // The conversion writes into the caller's settings object, so the filter works on that object
    // and not on a copy. It has to outlive the filter.
    EXPECT_EQ(settings.FilterSourceLabel, "Ion Gun");
    if (convtest::HaveProgram("python3")) {
        const auto blocks = convtest::ReadWithPython(path);
        ASSERT_EQ(blocks.size(), 2u);
        // The masses come from the column titles "Mass 18" and "Mass 28.5". Here columns 0 and 1
        // both hold them, and column 2 holds the row's values; the total 15 is not among them.
        EXPECT_EQ(blocks[1].columns.at(0), (std::vector<double>{18, 28.5}));
        EXPECT_EQ(blocks[1].columns.at(1), (std::vector<double>{18, 28.5}));
        EXPECT_EQ(blocks[1].columns.at(2), (std::vector<double>{7, 8}));
    }
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    // Variable 1 is the time in minutes since the first row: 23:59 on 31 January to 00:01 on 1
    // February is 2.
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetExperimentalVariableValueAt(1), 2.0);
    EXPECT_EQ(file->GetBlock(1)->GetBlockIdentifier(), "RGA 2");
    // The quotes around the time stamp are gone, but its text is otherwise unchanged.
    EXPECT_EQ(file->GetBlock(1)->GetSampleIdentifier(), "01/02/2010 00:01:00");
    std::vector<std::string> comments;
    file->GetExperiment().GetCommentLines(comments);
    // The program's name is rewritten in the stored comment, so this header line does not come
    // back as it stands in the file.
    EXPECT_EQ(comments[0], "\"Software version\"\t\"Nantes_Easy_View 3\"");

    // A last row without a line end is read like the others, with a word
    // that its last value may be cut.
    std::string unended = dir.Write("cut.txt", EasyViewFile(false));
    CInputFilter unended_filter(settings, ShownReporter());
    EXPECT_EQ(unended_filter.ConvertEasyViewFile(unended), CInputFilter::kConverted);
    EXPECT_EQ(unended_filter.m_warning_text, "line 6, the last, has no line end: the file may be cut inside its last value");
    // The first filter read the same rows with their last line end and has nothing to warn about.
    EXPECT_EQ(filter.m_warning_text, "");
    // The elapsed time comes from the time stamp field, up to the first tab:
    // a stamp cut by a tab keeps the previous row's time.
    std::string split = EasyViewFile(true) + "\"01/02/2010\t00:03:00\"\t3\t9\t10\t19\n";
    std::string split_path = dir.Write("split.txt", split);
    ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertEasyViewFile(split_path), CInputFilter::kConverted);
    file = convtest::ReadVamas(split_path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetExperimentalVariableValueAt(1), 2.0);
    // Read whole, the stamp would be 00:03, four minutes after the first row. Up to the tab there
    // is only a date, so the 2.0 of row 2 is kept.
    EXPECT_DOUBLE_EQ(file->GetBlock(2)->GetExperimentalVariableValueAt(1), 2.0);

    // A file refused says why.
    const std::string good = EasyViewFile(true);
    // The helper returns an edited copy, so each case starts again from the good file.
    const auto edit = [&good](const std::string& from, const std::string& to) {
        return convtest::Replaced(good, from, to, true);
    };
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"no scan data line", good.substr(0, good.find("[Scan Data")), "no \"[Scan Data\" line ends its header"},
        {"no channel count", "EasyView\n[Scan Data]\nt\n\"01/02/2010 00:01:00\"\t1\t2\n",
         "its header has no \"Channel count\" line that reads"},
        {"no channels", edit("\"Channel count\" 2", "\"Channel count\" 0"),
         "its header gives 0 channels (\"Channel count\")"},
        {"no scan rows", good.substr(0, good.find("\"31/01")),
         "no line after its \"[Scan Data\" line begins with a time stamp"},
        {"a scan row without a tab", good + "\"01/02/2010 00:03:00\" 3 9 10 19\n",
         "line 7: a scan row holds no tab after its time stamp"},
        {"a short row", edit("\t8\t15", ""), "line 6: scan row 2 has values for 1 of its 2 channels"},
        {"a value that does not read", edit("\t7\t", "\tx\t"),
         "line 6: the value of channel 1 in scan row 2 does not read as a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string p = dir.Write("bad.txt", c.text);
        CInputFilter bad(settings, ShownReporter());
        EXPECT_EQ(bad.ConvertEasyViewFile(p), CInputFilter::kNotConverted);
        EXPECT_EQ(bad.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.vms")));
    }
}

// Builds one data set: an optional name line, twelve header lines, then one line per value,
// counting up from 1. The label inside the "ANALYSER:" section and the word after each number are
// there to be passed over. "Ordinate  data:" has two blanks, as in the messages below. With a
// name, a set of n points takes 13 + n lines, which the line numbers in the expected texts depend
// on.
std::string EclipseSet(const std::string& name, int points, const std::string& energy = "1253.6")
{
    std::string t;
    // An empty name leaves the whole line out, which is how a set without a name of its own is
    // made.
    if (!name.empty())
        t += "Name (Spectrum): " + name + "\n";
    t += "Label: first label\nANALYSER:\nLabel: ignored\nSOURCE:\nEnergy: " + energy +
         "\nSIGNAL:\nAbscissa start: 100\nAbscissa increment: 0.5\nTime: 0.2\nScans: 3\nOrdinate  data: " +
         std::to_string(points) + "\nOrdinate minimum, maximum: 1 9\n";
    for (int p = 0; p < points; ++p)
        t += std::to_string(p + 1) + " extra\n";
    return t;
}

TEST(EclipseText, DataSetsBecomeBlocks)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    const std::string head = "Eclipse Standard Data Transfer Format\nFile 'run' contains 2 data sets\n";
    // The second set has no name and another source energy, so the name can only come from the set
    // before it while the source must be its own.
    std::string path = dir.Write("e.txt", head + EclipseSet("C 1s", 3) + EclipseSet("", 2, "1486.6"));
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    // The suffix is added to the full name here, giving "e.txt.vms", where the two formats above
    // replace the extension.
    EXPECT_EQ(path, dir.Path("e.txt.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    CVamasBlock& b0 = *file->GetBlock(0);
    // The name keeps the blank after its colon in the file; the reader trims it.
    EXPECT_EQ(b0.GetBlockIdentifier(), "C 1s");
    // Binary mode keeps the "\r\n" line ends as they are in the file, so the search below can
    // match them.
    std::ifstream written(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\n C 1s\r\n"), std::string::npos);
    // The source label follows from the energy: 1253.6 gives "Mg" and, in the second set, 1486.6
    // gives "Al".
    EXPECT_EQ(convtest::SourceLabel(b0), "Mg");
    // Only "Label: first label" becomes a comment; the label line inside the analyser section adds
    // none.
    EXPECT_EQ(b0.GetNumberOfCommentLines(), 1);
    EXPECT_EQ(b0.GetNumberOfScans(), 3);
    std::vector<double> x, y;
    convtest::BlockXY(b0, x, y);
    EXPECT_EQ(x, (std::vector<double>{100, 100.5, 101}));
    EXPECT_EQ(y, (std::vector<double>{1, 2, 3}));
    // A set without a name line keeps the name of the set before it.
    EXPECT_EQ(file->GetBlock(1)->GetBlockIdentifier(), "C 1s");
    EXPECT_EQ(convtest::SourceLabel(*file->GetBlock(1)), "Al");
    if (convtest::HaveProgram("xyconv")) {
        const auto oracle = convtest::ReadWithXyconv(path, "vamas");
        ASSERT_EQ(oracle.size(), 2u);
        EXPECT_EQ(oracle[1].columns.at(1), (std::vector<double>{1, 2}));
    }
    // A file refused says why.
    const std::string eclipse = "Eclipse Standard Data Transfer Format\n";
    // Both sets are complete; cutting at the last "Ordinate minimum" ends the text inside the
    // header of set 2 and leaves set 1 whole.
    const std::string two_sets = head + EclipseSet("a", 1) + EclipseSet("b", 1);
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } bad[] = {
        {"one line", eclipse, "the file ends before its second line, which names the number of data sets"},
        {"no count of data sets", eclipse + "File 'run' holds 2 data sets\n" + EclipseSet("a", 1),
         "line 2 names no number of data sets (a name in single quotes, \"contains\" and a number)"},
        {"too many data sets", eclipse + "File 'run' contains 5001 data sets\n" + EclipseSet("a", 1),
         "line 2 names 5001 data sets; 1 to 5000 convert"},
        {"ends before the analyser section", head + "Name (Spectrum): a\n",
         "the file ends inside the header of data set 1 of 2, before its \"ANALYSER:\" line"},
        {"ends before the source section", head + EclipseSet("a", 1) + "Name (Spectrum): b\nANALYSER:\n",
         "the file ends inside the header of data set 2 of 2, before its \"SOURCE:\" line"},
        {"ends before the signal section", head + EclipseSet("a", 1) + "ANALYSER:\nSOURCE:\n",
         "the file ends inside the header of data set 2 of 2, before its \"SIGNAL:\" line"},
        {"ends before the ordinate data line", head + EclipseSet("a", 1) + "ANALYSER:\nSOURCE:\nSIGNAL:\n",
         "the file ends inside the header of data set 2 of 2, before its \"Ordinate  data:\" line"},
        {"ends before the values", two_sets.substr(0, two_sets.rfind("Ordinate minimum")),
         "the file ends inside the header of data set 2 of 2, before its \"Ordinate minimum, maximum:\" line"},
        {"no values", head + EclipseSet("a", 1) + EclipseSet("b", 0),
         "data set 2 gives 0 values (\"Ordinate  data:\"), which is no count of values"},
        // The first data set's values cut short: the second has no sections.
        {"values cut short", head + EclipseSet("a", 3).substr(0, EclipseSet("a", 3).find("3 extra")),
         "the file ends inside the values of data set 1 of 2"},
        // A count far beyond the values, with text after them: no cut.
        {"a count beyond the values",
         head + EclipseSet("a", 1).replace(EclipseSet("a", 1).find("data: 1"), 7, "data: 2000000000") +
             EclipseSet("b", 1),
         "data set 1 gives 2000000000 values (\"Ordinate  data:\"), more than the rest of the file can hold"},
        // A line that is no value, before the end of the text.
        {"a line that is no value",
         head + EclipseSet("a", 1) + EclipseSet("b", 3).replace(EclipseSet("b", 3).find("2 extra"), 1, "x"),
         "line 31 is not a value of data set 2"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        std::string p = dir.Write("bad.txt", c.text);
        CInputFilter f(settings, ShownReporter());
        // The format's own method is called directly, so these refusals do not depend on how the
        // file type is recognised.
        EXPECT_EQ(f.ConvertEclipseTextFile(p), CInputFilter::kNotConverted);
        EXPECT_EQ(f.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
}

// A last data set that declares far more values than the text holds keeps
// the values there are, and nothing is allocated for the rest.
TEST(EclipseText, ACountFarBeyondTheTextKeepsTheValuesThereAre)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    const std::string head = "Eclipse Standard Data Transfer Format\nFile 'run' contains 2 data sets\n";
    std::string last = EclipseSet("b", 3);
    // Only the count changes, 3 to 2000000000; the three value lines stay. The same count in the
    // first of two sets is refused in the test above, since another set has to follow it.
    last.replace(last.find("data: 3"), 7, "data: 2000000000");
    std::string path = dir.Write("count.txt", head + EclipseSet("a", 2) + last);
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(filter.m_warning_text,
              "data set 2 gives 2000000000 values (\"Ordinate  data:\"); it has the 3 the file holds");
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(1), x, y);
    // The block shrinks to the three values read and is not filled up with zeros.
    EXPECT_EQ(y, (std::vector<double>{1, 2, 3}));
}

// The last data set's values cut short by the end of the text: the values
// read before the cut are kept and the rest are 0.
TEST(EclipseText, ValuesCutShortKeepTheValuesReadBeforeTheCut)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    const std::string head = "Eclipse Standard Data Transfer Format\nFile 'run' contains 2 data sets\n";
    const std::string last = EclipseSet("b", 4);
    // Shared by the expected warnings: the declared count stays 4, and the number of values read
    // goes in front.
    const std::string rest = " of its 4 values; the rest are 0";
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> y;
        std::string warning;
    };
    const Case cases[] = {
        {"after two values", last.substr(0, last.find("3 extra")), {1, 2, 0, 0},
         "the file ends inside the values of data set 2, after 2" + rest},
        {"inside the third value", last.substr(0, last.find("3 extra")) + "-", {1, 2, 0, 0},
         "the file ends inside the values of data set 2, after 2" + rest},
        {"in a last value without its line end", last.substr(0, last.find(" extra\n4")), {1, 2, 3, 0},
         "the file ends inside the values of data set 2, after 3" + rest +
             "; line 33, the last, has no line end: the file may be cut inside its last value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("cut.txt", head + EclipseSet("a", 2) + c.text);
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
        EXPECT_EQ(filter.m_warning_text, c.warning);
        auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 2);
        std::vector<double> x, y;
        convtest::BlockXY(*file->GetBlock(1), x, y);
        EXPECT_EQ(y, c.y);
        // All four declared points stay on the axis, from 100 to 100 + 3 * 0.5 = 101.5, even where
        // the value is a filled-in 0.
        EXPECT_EQ(x, (std::vector<double>{100, 100.5, 101, 101.5}));
        // The cut concerns the last set only; the set before it keeps its two values.
        convtest::BlockXY(*file->GetBlock(0), x, y);
        EXPECT_EQ(y, (std::vector<double>{1, 2}));
    }
}

}  // namespace

/*
 * Checks the text form of the experiment header: what CVamasExp writes line by line, what it reads
 * back and which errors it raises. The helpers run the calls in the order the format needs:
 * identifiers and comment lines, then modes and variables, then the inclusion list, all on one
 * stream. While the comment lines are read, some of them also feed a CVamasFile, which receives
 * report pairs, row labels, spatial areas and the source-analyser angle. When the angle is
 * missing, the outcome depends on the settings, the file's reporter and a CDefaultAngleQuestion
 * that several files can share. Tests that depend on settings or message output set up scoped
 * objects first.
 */
#include "platform/RecordingReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasException.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Each line, the last one included, ends in CR LF as the writer ends it, so results can be
// compared byte for byte.
std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// Leaves out identifiers and comments, so the expected text starts at the experiment mode. `flag`
// and `count` go to the writer unchanged; with flag 1 the count replaces the stored number of
// regions.
std::string WriteModes(const CVamasExp& e, int flag = 0, int count = 0)
{
    std::ostringstream out;
    CVamasTextWriter w(out);
    e.WriteModesAndVariables(w, flag, count);
    e.WriteInclusionList(w);
    return out.str();
}

// Reads the whole experiment part of `text` into `e` and `file`.
void ReadHeader(const std::string& text, CVamasExp& e, CVamasFile& file)
{
    // The three reads share one reader, and each goes on where the one before stopped. Changing
    // their order would make a call take lines that belong to another part.
    std::istringstream in(text);
    CVamasTextReader r(in);
    e.ReadIdentifiersAndComment(r, &file);
    e.ReadModesAndVariables(r);
    e.ReadInclusionList(r);
}

// Counterpart of ReadHeader. With a null `file` the header is written without report pairs or row
// labels.
std::string WriteHeader(const CVamasExp& e, const CVamasFile* file)
{
    std::ostringstream out;
    CVamasTextWriter w(out);
    e.WriteIdentifiersAndComment(w, file);
    e.WriteModesAndVariables(w, 0, 0);
    e.WriteInclusionList(w);
    return out.str();
}

TEST(VamasExpText, WritesModesVariablesAndFourZeros)
{
    CVamasExp e;
    // In the first expected text "3" is the region count and the "1" after it the number of
    // variables. The four closing zeros are the counts of the inclusion list, the manual items,
    // the future experiment entries and the future block entries.
    e.SetNumberOfSpectralRegions(3);
    e.AddExperimentalVariable("Etch Time", kUnitsSecond);
    EXPECT_EQ(WriteModes(e), Join({"NORM", "REGULAR", "3", "1", "Etch Time", "s", "0", "0", "0", "0"}));
    EXPECT_EQ(WriteModes(e, 1, 1), Join({"NORM", "REGULAR", "1", "1", "Etch Time", "s", "0", "0", "0", "0"}));
    // SDPSV has no region count line, so the "1" after REGULAR is already the number of variables,
    // and the flag and count have no effect.
    e.SetExperimentMode(kModeSDPSV);
    EXPECT_EQ(WriteModes(e, 1, 1), Join({"SDPSV", "REGULAR", "1", "Etch Time", "s", "0", "0", "0", "0"}));
    e.SetExperimentMode(kModeMAP);
    // MAP puts the positions and the X and Y sizes between region count and variable count: 3, 2,
    // 16, 8, 1. SEM writes none of these four items, although the values are still set.
    e.SetNumberOfAnalysisPositions(2);
    e.SetNumberOfDiscreteX(16);
    e.SetNumberOfDiscreteY(8);
    EXPECT_EQ(WriteModes(e), Join({"MAP", "REGULAR", "3", "2", "16", "8", "1", "Etch Time", "s", "0", "0", "0", "0"}));
    e.SetExperimentMode(kModeSEM);
    EXPECT_EQ(WriteModes(e), Join({"SEM", "REGULAR", "1", "Etch Time", "s", "0", "0", "0", "0"}));
}

TEST(VamasExpText, WriterRaisesForCodesOutsideTheTables)
{
    // Codes are checked as their line is reached, not in advance, so `written` holds the lines
    // that were already out when the exception came. In the last case even the variable's label
    // "T" has been written before its units are rejected.
    struct Case {
        int mode, scan, units;
        const char* message;
        const char* written;
    } cases[] = {
        {9, 0, 1, "Illegal or No Experiment Mode.", ""},
        {4, 3, 1, "Illegal or No Scan Mode.", "NORM\r\n"},
        {6, 1, 17, "Illegal or No Experiment Variable Units found.", "SDPSV\r\nIRREGULAR\r\n1\r\nT\r\n"},
    };
    for (const Case& c : cases) {
        CVamasExp e;
        e.SetExperimentMode(c.mode);
        e.SetScanMode(c.scan);
        e.AddExperimentalVariable("T", static_cast<e_units>(c.units));
        std::ostringstream out;
        CVamasTextWriter w(out);
        try {
            e.WriteModesAndVariables(w, 0, 0);
            FAIL() << c.message;
        } catch (const CVamasException& x) {
            EXPECT_STREQ(x.GetMessage(), c.message);
            EXPECT_TRUE(x.IsFatal());
        }
        EXPECT_EQ(out.str(), c.written);
    }
}

TEST(VamasExpText, ModeLinesAreSearchedInTheTable)
{
    // The results fit a search for the first table entry that contains the trimmed line. "SV" is
    // found in MAPSV, entry 2, before MAPSVDP, entry 3, and an empty line matches entry 0. The
    // order of the table therefore matters. Case counts: "norm" raises.
    struct Case {
        const char* line;
        int mode;  // -1: raises
    } cases[] = {{"MAP", 0}, {"MAPDP", 1}, {"MAPSV", 2}, {"MAPSVDP", 3}, {"SDPSV", 6}, {"SV", 2}, {"", 0}, {" NORM ", 4},
                 {"norm", -1}, {"XYZ", -1}};
    for (const Case& c : cases) {
        std::istringstream in(std::string(c.line) + "\nREGULAR\n1\n0\n");
        CVamasTextReader r(in);
        CVamasExp e;
        if (c.mode < 0) {
            try {
                e.ReadModesAndVariables(r);
                FAIL() << c.line;
            } catch (const CVamasException& x) {
                EXPECT_STREQ(x.GetMessage(), "Illegal or No Experiment Mode.");
            }
        } else {
            // SV and "" select MAP-family modes that read items 10 to 12: give them.
            std::istringstream in2(std::string(c.line) + "\nREGULAR\n1\n0\n0\n0\n0\n");
            CVamasTextReader r2(in2);
            e.ReadModesAndVariables(r2);
            EXPECT_EQ(e.GetExperimentMode(), c.mode) << '"' << c.line << '"';
        }
    }
    // The scan mode is case-sensitive as well. The mode line is valid here, so the exception comes
    // from the second line.
    std::istringstream bad("NORM\nregular\n");
    CVamasTextReader rb(bad);
    CVamasExp e;
    EXPECT_THROW(e.ReadModesAndVariables(rb), CVamasException);
}

TEST(VamasExpText, InclusionAndExclusionLists)
{
    // The sign of the first number chooses the kind of list. -2 followed by 5 and 7 clears those
    // two flags and leaves the others at 1, while 2 followed by 1 and 2 sets just those and clears
    // the rest. Indices run from 1 to 40, so 41 and 0 raise, each with the message for its kind of
    // list. The three zeros at the end are the manual and future entry counts.
    struct Case {
        const char* list;
        std::vector<int> unset;  // flags 1..40 that are 0
        const char* message;
    } cases[] = {
        {"0\n0\n0\n0\n", {}, nullptr},
        {"-2\n5\n7\n0\n0\n0\n", {5, 7}, nullptr},
        {"2\n1\n2\n0\n0\n0\n", {}, nullptr},
        {"1\n41\n0\n0\n0\n", {}, "Illegal Block parameter index in inclusion list."},
        {"-1\n0\n0\n0\n0\n", {}, "Illegal Block parameter index in exclusion list."},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.list);
        CVamasTextReader r(in);
        CVamasExp e;
        if (c.message != nullptr) {
            try {
                e.ReadInclusionList(r);
                FAIL() << c.list;
            } catch (const CVamasException& x) {
                EXPECT_STREQ(x.GetMessage(), c.message);
            }
            continue;
        }
        e.ReadInclusionList(r);
        const auto& flags = e.GetBlockParameterFlags();
        // The true inclusion list is handled apart, because `unset` would have to name the 38
        // flags from 3 to 40.
        if (std::string(c.list).rfind("2\n1\n2", 0) == 0) {
            for (int k = 1; k <= 40; ++k)
                EXPECT_EQ(flags[static_cast<std::size_t>(k)], (k <= 2) ? 1 : 0) << k;
            continue;
        }
        for (int k = 1; k <= 40; ++k) {
            const bool off = std::find(c.unset.begin(), c.unset.end(), k) != c.unset.end();
            EXPECT_EQ(flags[static_cast<std::size_t>(k)], off ? 0 : 1) << c.list << " " << k;
        }
    }
}

TEST(VamasExpText, FutureEntriesAndManualItemsReadAndAreNotWritten)
{
    // After the variable come inclusion count 0, three manual items (4, 5, 6), two future
    // experiment entries, no future block entries, and then the two entry lines themselves. The
    // closing "7" belongs to none of these lists.
    const std::string text = Join({"Inst", "Model", "Op", "Exp", "1", "SourceAnalyserAngle: 54.700000 d", "NORM",
                                   "REGULAR", "1", "1", "Energy", "unknown units", "0", "3", "4", "5", "6", "2", "0",
                                   "future one", "future two"}) + "7\r\n";
    CVamasExp e;
    CVamasFile file;
    ReadHeader(text, e, file);
    std::string label;
    e_units units;
    ASSERT_TRUE(e.GetExperimentalVariable(0, label, units));
    EXPECT_EQ(units, kUnitsDimensionless) << "unrecognised units read as d";
    EXPECT_EQ(e.m_manual_items, (std::vector<int>{4, 5, 6}));
    // The manual items are still held in memory, yet their count is written as 0. The unrecognised
    // units were read as dimensionless and so come out as "d".
    const std::string written = WriteHeader(e, nullptr);
    EXPECT_EQ(written, Join({"Inst", "Model", "Op", "Exp", "1", "SourceAnalyserAngle: 54.700000 d", "NORM", "REGULAR",
                             "1", "1", "Energy", "d", "0", "0", "0", "0"}));
}

TEST(VamasExpText, OwnHeaderReportPairsAndRowLabelsRoundTrip)
{
    CVamasFile file;
    file.SetReportSpec({"C/O"}, {"A/B"});
    file.AddRowLabel("A");
    file.AddRowLabel("");
    file.AddRowLabel("B");
    // The header belongs to `file`, so what is set through this reference is part of the file
    // object as well.
    CVamasExp& e = file.GetExperiment();
    e.SetInstitutionIdentifier("Inst");
    e.AddCommentLine("user line 1");
    e.AddCommentLine("SourceAnalyserAngle: 54.700000 d");
    // The comment count of 9 is made up of the marker, the number of pairs, one name and one
    // formula, two user lines and three row labels.
    const std::string text = WriteHeader(e, &file);
    EXPECT_EQ(text, Join({"Inst", "Not Specified", "Not Specified", "Not Specified", "9",
                          "Quor Info Follows QuorXPS Version 2.3.27PR7.6", "1", "C/O", "A/B", "user line 1",
                          "SourceAnalyserAngle: 54.700000 d", "QuorRowLabel:A", "QuorRowLabel:", "QuorRowLabel:B",
                          "NORM", "REGULAR", "0", "0", "0", "0", "0", "0"}));

    // Reading takes the marker, the pairs and the named row labels out of the comments and hands
    // them to the file object. The empty label is not accepted as a row label: its line stays
    // among the comments and only two labels are counted.
    CVamasFile back;
    CVamasExp& r = back.GetExperiment();
    ReadHeader(text, r, back);
    std::vector<std::string> names, formulas;
    back.GetReportSpec(names, formulas);
    EXPECT_EQ(names, (std::vector<std::string>{"C/O"}));
    EXPECT_EQ(formulas, (std::vector<std::string>{"A/B"}));
    EXPECT_EQ(back.GetNumberOfRowLabels(), 2);
    EXPECT_EQ(back.GetRowLabel(1), "B");
    std::vector<std::string> comments;
    r.GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{"user line 1", "SourceAnalyserAngle: 54.700000 d", "QuorRowLabel:"}));
    EXPECT_EQ(r.GetAnnotationFontFlag(), 0);
    // The file object keeps the angle in radians. atan(1) is 45 degrees, so dividing it by 45
    // gives one degree, and 54.7 degrees become about 0.9547.
    EXPECT_NEAR(back.GetSourceAnalyserAngle(), 54.7 * std::atan(1.0) / 45.0, 1e-12);

    // Written again, the fields written come back byte for byte (the empty
    // row label now travels as a comment line).
    back.SetNumberOfRowLabels(0);
    back.AddRowLabel("A");
    back.AddRowLabel("B");
    // Both objects are brought to the same labels and comments before comparing, since the empty
    // label would otherwise be a comment line on one side and a row label on the other.
    r.SetCommentLines({"user line 1", "SourceAnalyserAngle: 54.700000 d"});
    file.SetNumberOfRowLabels(0);
    file.AddRowLabel("A");
    file.AddRowLabel("B");
    EXPECT_EQ(WriteHeader(r, &back), WriteHeader(e, &file));
}

TEST(VamasExpText, ACopiedHeaderWritesTheSameHeader)
{
    // Files made from another (calculator results, splits, sums) take its
    // header by copy; saved, they carry the same experiment part.
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    // Both map modes carry the positions and the X and Y sizes, which a copy could lose. NORM has
    // no such lines.
    for (const char* mode : {"MAP", "MAPDP", "NORM"}) {
        const bool map = std::string(mode) != "NORM";
        std::vector<std::string> lines = {"Lab", "Model", "Operator", "Run 7", "1", "a comment", mode, "REGULAR", "3"};
        if (map)
            lines.insert(lines.end(), {"2", "16", "8"});
        lines.insert(lines.end(), {"1", "Etch Time", "s", "0", "0", "0", "0"});
        CVamasExp source;
        CVamasFile file;
        ReadHeader(Join(lines), source, file);
        // Makes sure the map items were really read. Had they stayed 0, source and copy could
        // agree without proving anything.
        ASSERT_EQ(source.GetNumberOfAnalysisPositions(), map ? 2 : 0) << mode;
        // The comparison is with the source's own output, not with the input lines: the input has
        // no angle line, and reading adds one to the comments.
        const std::string written = WriteHeader(source, &file);
        CVamasExp copied(source);
        EXPECT_EQ(WriteHeader(copied, &file), written) << mode;
        CVamasExp assigned;
        assigned = source;
        EXPECT_EQ(WriteHeader(assigned, &file), written) << mode;
    }
}

TEST(VamasExpText, AnnotationFontFlagFromTheVersion)
{
    // The flag depends on the version in the marker line. 2.3.9 counts as older than 2.3.27, which
    // a comparison as text would get wrong, and 2.3.18dev1.0z falls on the other side of the limit
    // from 2.3.18dev1.1p. A marker without a version gives 1, and so do English units, even with a
    // version that otherwise gives 0.
    struct Case {
        const char* marker;
        bool english;
        int flag;
    } cases[] = {
        {"Quor Info Follows QuorXPS Version 2.3.27PR7.6", false, 0},
        {"Quor Info Follows QuorXPS Version 2.3.9", false, 1},
        {"Quor Info Follows QuorXPS Version 2.3.18dev1.0z", false, 1},
        {"Quor Info Follows QuorXPS Version 2.3.18dev1.1p", false, 0},
        {"Quor Info Follows", false, 1},
        {"Quor Info Follows QuorXPS Version 2.3.27PR7.6", true, 1},
    };
    for (const Case& c : cases) {
        CScopedSettings settings;
        settings.m_english_units = c.english;
        // The six comment lines are the marker, the number of pairs, one name, one formula and two
        // user lines. Only the last two are left as comments.
        const std::string text = Join({"I", "M", "O", "E", "6", c.marker, "1", "name", "formula", "one", "two", "NORM",
                                       "REGULAR", "0", "0", "0", "0", "0", "0"});
        CVamasFile file;
        CVamasExp e;
        ReadHeader(text, e, file);
        EXPECT_EQ(e.GetAnnotationFontFlag(), c.flag) << c.marker;
        std::vector<std::string> comments;
        e.GetCommentLines(comments);
        // At least two, not exactly two: a header without an angle line gains one while it is
        // read.
        ASSERT_GE(comments.size(), 2u);
        EXPECT_EQ(comments[0], "one");
        EXPECT_EQ(comments[1], "two");
    }
}

TEST(VamasExpText, MetadataLinesFeedTheFileObject)
{
    qx::CHeadlessDesktopScope desktop;
    // The blanks inside these strings matter. "Area1" is followed by a blank and is taken as the
    // definition, while "Area2" ends its line without one and is read as empty. The last two lines
    // give the angle in two spellings, first 0 and then 45 degrees.
    const std::string text =
        Join({"I", "M", "O", "E", "9", "FileDesc: Sample A", "PlatenDesc: P2", "NoSpatialArea: 2 ",
              "SpatialAreaDesc: 1 Area one ", "SpatialAreaDef: 1 Area1 1", "SpatialAreaDef: 2 Area2",
              "Created with: MATRIX 4", "SourceAnalyserAngle: 0.000000 d", "SourceAnalyzerAngle: 45 d", "NORM",
              "REGULAR", "0", "0", "0", "0", "0", "0"});
    CVamasFile file;
    CVamasExp e;
    ReadHeader(text, e, file);
    // The parts are joined with a tab before each. The area description keeps its number and
    // closing blank here, while GetSpatialAreaDescription returns it without them.
    EXPECT_EQ(file.GetFileDescription(), "\tSample A\tP2\t1 Area one \tArea1");
    EXPECT_EQ(file.GetNumberOfSpatialAreas(), 2);
    std::string area;
    // Areas are numbered from 1 in the text but indexed from 0 in the calls, so index 0 is area 1.
    file.GetSpatialAreaDescription(0, area);
    EXPECT_EQ(area, "Area one");
    file.GetSpatialAreaDefinition(0, area);
    EXPECT_EQ(area, "Area1");
    file.GetSpatialAreaDefinition(1, area);
    EXPECT_EQ(area, "") << "no blank after the word";
    EXPECT_EQ(e.GetMatrixFlag(), 1);
    EXPECT_NEAR(file.GetSourceAnalyserAngle(), std::atan(1.0), 1e-12);
    // Metadata lines are used but not removed: the nine lines read are still there, and none is
    // added because the angle is known.
    EXPECT_EQ(e.GetNumberOfCommentLines(), 9);
    EXPECT_TRUE(desktop->Messages().empty());
    std::string description;
    e.GetFileDescription(description);
    EXPECT_EQ(description, "Sample A");
}

TEST(VamasExpText, ASpatialAreaCountFromTheFileIsBounded)
{
    qx::CHeadlessDesktopScope desktop;
    // 2147483647 is the largest signed 32-bit value. The count is cut to kMaxBlocks, so a number
    // in the text cannot make the area list grow beyond that.
    const std::string text = Join({"I", "M", "O", "E", "2", "NoSpatialArea: 2147483647 ",
                                   "SourceAnalyserAngle: Not Specified", "NORM", "REGULAR", "0", "0", "0", "0", "0", "0"});
    CVamasFile file;
    CVamasExp e;
    ReadHeader(text, e, file);
    EXPECT_EQ(file.GetNumberOfSpatialAreas(), CVamasFile::kMaxBlocks);
    EXPECT_EQ(e.GetNumberOfCommentLines(), 2);
}

TEST(VamasExpText, MissingAngleGainsALineOrIsOfferedOnce)
{
    const std::string text = Join({"I", "M", "O", "E", "1", "plain", "NORM", "REGULAR", "0", "0", "0", "0", "0", "0"});
    // Returns the header's comment lines by value, so each block below can compare them with an
    // expected list in one expression.
    const auto comments_of = [](const CVamasExp& e) {
        std::vector<std::string> comments;
        e.GetCommentLines(comments);
        return comments;
    };
    const std::vector<std::string> not_specified{"plain", "SourceAnalyserAngle: Not Specified"};
    const std::vector<std::string> added{"plain", "SourceAnalyserAngle: 54.700000 d"};
    const std::string question =
        "A default SourceAnalyserAngle 54.700000 d is available.\nWould you like to add this to the VAMAS file?";
    const auto yes = [](const std::string&, qx::MsgButtons) { return qx::MsgAnswer::Yes; };
    {
        // No default angle (-1): the line is added without a question.
        qx::CRecordingReporter reporter(yes);
        CDefaultAngleQuestion angle;
        CScopedSettings settings;
        CVamasFile file;
        file.SetReporter(reporter, &angle);
        CVamasExp e;
        ReadHeader(text, e, file);
        EXPECT_EQ(comments_of(e), not_specified);
        EXPECT_EQ(e.GetNumberOfCommentLines(), 2);
        EXPECT_TRUE(reporter.Texts().empty());
    }
    {
        // A default angle: one question for three files; Yes adds the line to all.
        qx::CRecordingReporter reporter(yes);
        CDefaultAngleQuestion angle;
        CScopedSettings settings;
        settings.m_default_source_analyser_angle = 54.7;
        // Each pass makes a new file and header, while the reporter and the question object are
        // shared. The answer is kept in the question object, which is why the second and third
        // file add the line without asking.
        for (int i = 0; i < 3; ++i) {
            CVamasFile file;
            file.SetReporter(reporter, &angle);
            CVamasExp e;
            ReadHeader(text, e, file);
            EXPECT_EQ(comments_of(e), added);
            // The same angle is held in two units: radians in the file object, degrees in the
            // header.
            EXPECT_NEAR(file.GetSourceAnalyserAngle(), 54.7 * std::atan(1.0) / 45.0, 1e-12);
            EXPECT_NEAR(e.GetSourceAnalyserAngle(), 54.7, 1e-12);
        }
        ASSERT_EQ(reporter.Texts().size(), 1u);
        EXPECT_EQ(reporter.Texts()[0], question);

        // Suppressed, the reads keep that answer without asking; rearmed, the
        // answer is No until the next read asks again.
        angle.Suppress();
        CVamasFile kept;
        kept.SetReporter(reporter, &angle);
        CVamasExp e;
        ReadHeader(text, e, kept);
        EXPECT_EQ(comments_of(e), added);
        // Rearming drops the remembered Yes. Suppressing again at once keeps the next read from
        // asking, so it falls back to No and adds the Not Specified line. The number of questions
        // stays at 1.
        angle.Rearm();
        angle.Suppress();
        CVamasFile refused;
        refused.SetReporter(reporter, &angle);
        CVamasExp r;
        ReadHeader(text, r, refused);
        EXPECT_EQ(comments_of(r), not_specified);
        EXPECT_EQ(reporter.Texts().size(), 1u);
        // This time no suppression follows, so the next read may ask, and the same question is
        // recorded a second time.
        angle.Rearm();
        CVamasFile asked;
        asked.SetReporter(reporter, &angle);
        CVamasExp a;
        ReadHeader(text, a, asked);
        EXPECT_EQ(comments_of(a), added);
        EXPECT_EQ(reporter.Texts(), (std::vector<std::string>{question, question}));
    }
    {
        // A file handed no question, or no reporter, takes no default.
        CScopedSettings settings;
        settings.m_default_source_analyser_angle = 54.7;
        qx::CRecordingReporter reporter(yes);
        // This file has a reporter but no question object, and the next one has neither. In both
        // cases the default of 54.7 is ignored.
        CVamasFile unasked;
        unasked.SetReporter(reporter);
        CVamasExp e;
        ReadHeader(text, e, unasked);
        EXPECT_EQ(comments_of(e), not_specified);
        EXPECT_TRUE(reporter.Texts().empty());
        CVamasFile bare;
        CVamasExp b;
        ReadHeader(text, b, bare);
        EXPECT_EQ(comments_of(b), not_specified);
    }
    {
        // A Not-Specified line counts as known: no question, nothing added.
        qx::CRecordingReporter reporter(yes);
        CDefaultAngleQuestion angle;
        CScopedSettings settings;
        settings.m_default_source_analyser_angle = 54.7;
        const std::string known =
            Join({"I", "M", "O", "E", "1", "SourceAnalyserAngle: Not Specified", "NORM", "REGULAR", "0", "0", "0", "0", "0", "0"});
        CVamasFile file;
        file.SetReporter(reporter, &angle);
        CVamasExp e;
        ReadHeader(known, e, file);
        EXPECT_EQ(e.GetNumberOfCommentLines(), 1);
        EXPECT_TRUE(reporter.Texts().empty());
        // 1e37 is the value returned when no angle is known, so callers must test for it before
        // calculating.
        EXPECT_EQ(e.GetSourceAnalyserAngle(), 1e37);
    }
}

TEST(VamasExpText, CountMismatchAndOwnHeaderWithUnequalLists)
{
    CVamasFile file;
    // Two names and three formulas do not form pairs. No own lines are counted or written, and the
    // comment count covers just the user's line. A null file also counts 0.
    file.SetReportSpec({"a", "b"}, {"x", "y", "z"});
    EXPECT_EQ(CVamasExp::CountQuorInfoLines(&file), 0);
    EXPECT_EQ(CVamasExp::CountQuorInfoLines(nullptr), 0);
    CVamasExp& e = file.GetExperiment();
    e.AddCommentLine("only");
    const std::string text = WriteHeader(e, &file);
    EXPECT_EQ(text.find("Quor Info Follows"), std::string::npos);
    EXPECT_EQ(text, Join({"Not Specified", "Not Specified", "Not Specified", "Not Specified", "1", "only", "NORM",
                          "REGULAR", "0", "0", "0", "0", "0", "0"}));
}

TEST(VamasExpText, SigmaAngleAndAngleLines)
{
    CVamasExp e;
    // The angle between the two directions needs both azimuths and both polar angles. With three
    // of the four lines the result is 1e37. A source at polar 90 and an analyser at polar 0 are 90
    // degrees apart; with both at 0 the directions coincide.
    e.SetCommentLines({"Sigma-MetaInfo AnalyserAzimuth: 0", "Sigma-MetaInfo AnalyserPolar: 0",
                       "Sigma-MetaInfo SourceAzimuth: 0"});
    EXPECT_EQ(e.GetSigmaSourceAnalyserAngle(), 1e37);
    e.AddCommentLine("Sigma-MetaInfo SourcePolar: 90");
    EXPECT_NEAR(e.GetSigmaSourceAnalyserAngle(), 90.0, 1e-9);
    e.SetCommentLines({"Sigma-MetaInfo AnalyserAzimuth: 0", "Sigma-MetaInfo AnalyserPolar: 0",
                       "Sigma-MetaInfo SourceAzimuth: 0", "Sigma-MetaInfo SourcePolar: 0"});
    EXPECT_NEAR(e.GetSigmaSourceAnalyserAngle(), 0.0, 1e-6);

    CVamasExp a;
    a.AddCommentLine("SourceAnalyserAngle: 0.000000 d");
    // An existing angle line is rewritten in place, so the list still has one line afterwards.
    a.SetSourceAnalyserAngle(45.0);
    std::vector<std::string> lines;
    a.GetCommentLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"SourceAnalyserAngle: 45.000000 d"}));
    // The count is a member of its own and can differ from the list's length. While it does, the
    // angle reads as unknown and setting a description changes nothing, so code that edits the
    // list must keep the two in step.
    a.m_number_of_comment_lines = 5;
    a.SetSourceAnalyserAngle(30.0);
    EXPECT_EQ(a.GetSourceAnalyserAngle(), 1e37) << "count differs from the list";
    a.SetFileDescription("ignored");
    a.GetCommentLines(lines);
    EXPECT_EQ(lines.size(), 1u);
    a.m_number_of_comment_lines = 1;
    // The first call adds a description line and the second replaces it. Together with the angle
    // line that makes two comments, not three.
    a.SetFileDescription("Desc");
    a.SetFileDescription("Desc 2");
    std::string d;
    a.GetFileDescription(d);
    EXPECT_EQ(d, "Desc 2");
    EXPECT_EQ(a.GetNumberOfCommentLines(), 2);
}

TEST(VamasExpText, TruncatedHeaderIsAStreamFailure)
{
    // The text stops after two of the four identifiers. Running out of input raises
    // CVamasStreamError.
    std::istringstream in("Inst\nModel\n");
    CVamasTextReader r(in);
    CVamasFile file;
    CVamasExp e;
    EXPECT_THROW(e.ReadIdentifiersAndComment(r, &file), CVamasStreamError);
    // An empty line and leading blanks stand before the comment count, and the read must pass over
    // both to find the 0.
    std::istringstream crlf("A\r\nB\r\nC\r\nD\r\n\r\n  0\r\n");
    CVamasTextReader r2(crlf);
    CVamasExp e2;
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    e2.ReadIdentifiersAndComment(r2, &file);
    std::string id;
    e2.GetExperimentIdentifier(id);
    EXPECT_EQ(id, "D");
    // Here lines end in a bare CR, so the reader is told which character to split at.
    std::istringstream cr("A\rB\rC\rD\r0\r");
    CVamasTextReader r3(cr, '\r');
    CVamasExp e3;
    e3.ReadIdentifiersAndComment(r3, &file);
    e3.GetOperatorIdentifier(id);
    EXPECT_EQ(id, "C");
    // The five lines of this stream are used up, yet a null file returns 0 instead of raising a
    // stream error.
    EXPECT_EQ(e3.ReadIdentifiersAndComment(r3, nullptr), 0);
}

}  // namespace

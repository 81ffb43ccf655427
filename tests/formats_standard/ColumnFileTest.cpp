// The column converter: conversion-string options, the line delimiter, the
// folder driver and the two-column block readers, checked by reading the
// written VAMAS files back (our reader, xyconv, the Python reader).
#include "formats/standard/NistSTDFiles.h"

#include "../../fuzz/StandardFormatsFuzzOne.h"
#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "convert/ConvertDispatcher.h"
#include "convert/ConvertPaths.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <filesystem>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The getter fills a string passed to it; returning the text lets the checks compare it in one
// expression. The helper below does the same for the source label.
std::string Species(const CVamasBlock& block)
{
    std::string text;
    block.GetSpeciesLabel(text);
    return text;
}

std::string ColumnFileSource(const CVamasBlock& block)
{
    std::string text;
    block.GetAnalysisSourceLabel(text);
    return text;
}

using standardtest::Values;

// Convert and ReadOutput work together through `output`: it goes in as the selected path plus
// options, and a successful conversion replaces it by the name of the VAMAS file. ReadOutput
// therefore has to come after a conversion that succeeded.
class ColumnFiles : public ::testing::Test {
protected:
    // Converts `selected` (a file in the folder) with `options`; the
    // converter's result, the output named in `output`.
    int Convert(const std::string& selected, const std::string& options = "", int mode = 0)
    {
        output = dir.Path(selected) + options;
        return CNistSTDFiles(ShownReporter()).ConvertColumnFile(output, mode);
    }
    std::unique_ptr<CVamasFile> ReadOutput()
    {
        // EXPECT is used because an ASSERT can return from void functions only. A null result
        // still reaches the caller, which has to check it before use.
        auto file = convtest::ReadVamas(output);
        EXPECT_NE(file, nullptr) << output;
        return file;
    }

    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::string output;
};

// Options are applied in a fixed order, not in the order typed, so cases with two options show
// which one prevails. They also fix how upper and lower case are treated.
TEST(ColumnOptions, EachOptionSetsItsMembersInTableOrder)
{
    struct Case {
        std::string options;
        std::string source;
        double energy;
        std::string abscissa;
        int technique;
        // Electronvolts unless a case says otherwise, so only the techniques with another abscissa
        // unit name it.
        e_units units = kUnitsEV;
    };
    // The option name must match exactly (" -Anode mg" is ignored), while the anode itself may be
    // in capitals ("MG"). For the energy "ke" is taken and "Ke" is not. "he i" is the beginning of
    // "he ii", so the longer name has to be told apart. When two options meet, EELS replaces the
    // Mg source, NEXAFS keeps its photon energy in spite of "ke", and FTIR keeps technique 12 in
    // spite of " -sims".
    const Case cases[] = {
        {"", "Al", 1486.6, "Binding Energy", 12},
        {" -anode MG", "Mg", 1253.6, "Binding Energy", 12},
        {" -Anode mg", "Al", 1486.6, "Binding Energy", 12},
        {" -anode he i", "He I", 21.21, "Binding Energy", 12},
        {" -anode he ii", "He II", 40.8, "Binding Energy", 12},
        {" -anode heii", "He II", 40.8, "Binding Energy", 12},
        {" -anode sync", "Sync", -1.0, "Binding Energy", 12},
        {" -anode al", "Al", 1486.6, "Binding Energy", 12},
        {" -energy ke", "Al", 1486.6, "Kinetic Energy", 12},
        {" -energy Ke", "Al", 1486.6, "Binding Energy", 12},
        {" -eels -anode mg", "EELS", 0.0, "Kinetic Energy", 1},
        {" -nexafs -energy ke", "Al", 1486.6, "Photon Energy", 1},
        {" -ftir -sims", "FTIR", 0.0, "Wave Number", 12, kUnitsDimensionless},
        {" -uvvis", "Al", 1486.6, "Wavelength", 1, kUnitsNm},
        {" -raman", "Raman", 0.0, "Raman Shift (1/cm)", 12, kUnitsDimensionless},
        {" -nmr", "NMR", 0.0, "Chemical Shift (ppm)", 1, kUnitsDimensionless},
        {" -iss", "Al", 1486.6, "Binding Energy", 6},
        {" -aes", "Al", 1486.6, "Kinetic Energy", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // A new reader for each case, because the options are stored in its members and one case's
        // choice would still be there in the next.
        CNistSTDFiles reader(ShownReporter());
        CVamasExp header;
        ASSERT_TRUE(reader.ReadColumnOptions("/data/run.dat" + c.options, header));
        EXPECT_EQ(reader.m_source_label, c.source);
        EXPECT_DOUBLE_EQ(reader.m_source_energy, c.energy);
        EXPECT_EQ(reader.m_abscissa_label, c.abscissa);
        EXPECT_EQ(reader.m_technique, c.technique);
        EXPECT_EQ(reader.m_abscissa_units, c.units);
        std::vector<std::string> lines;
        header.GetCommentLines(lines);
        // The whole string, path and options, is kept as the single comment line, so the written
        // file tells how it was converted.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Conversion string = /data/run.dat" + c.options);
        EXPECT_EQ(header.GetNumberOfExperimentalVariables(), 1);
    }
}

// A number that cannot be used leaves the default in place, with one exception: a bad " -expand"
// makes the whole string fail.
TEST(ColumnOptions, NumbersAndTextsAreReadOrIgnored)
{
    struct Case {
        std::string options;
        bool accepted;
        double dwell;
        int scans;
        int skip;
        int header;
        std::string find;
        double expand = -1.0;
    };
    // The dwell time is given in milliseconds as a whole number and kept in seconds: 250 gives
    // 0.25, and 1.5 is read as 1 and gives 0.001. Zero or text keeps 1 second, and -2 sweeps keeps
    // 1. The search text ends at the first blank and is stored in lower case, so "Binding Energy"
    // becomes "binding". The expand factor must be above 1 and at most 50; -1 stands for none
    // given.
    const Case cases[] = {
        {" -dwell 250", true, 0.25, 1, 0, 0, ""},
        {" -dwell 1.5", true, 0.001, 1, 0, 0, ""},
        {" -dwell 0", true, 1.0, 1, 0, 0, ""},
        {" -dwell x", true, 1.0, 1, 0, 0, ""},
        {" -sweeps 4 -skip 2 -header 3", true, 1.0, 4, 2, 3, ""},
        {" -sweeps -2", true, 1.0, 1, 0, 0, ""},
        {" -findstr Binding Energy -skip 2", true, 1.0, 1, 2, 0, "binding"},
        {" -findstr", true, 1.0, 1, 0, 0, ""},
        {" -expand 50", true, 1.0, 1, 0, 0, "", 50.0},
        {" -expand 1.01", true, 1.0, 1, 0, 0, "", 1.01},
        {" -expand 1", false, 1.0, 1, 0, 0, ""},
        {" -expand 51", false, 1.0, 1, 0, 0, ""},
        {" -expand", false, 1.0, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        CNistSTDFiles reader(ShownReporter());
        CVamasExp header;
        ASSERT_EQ(reader.ReadColumnOptions("/data/run.dat" + c.options, header), c.accepted);
        // After a refusal the members are not compared, as the conversion would not use them.
        if (!c.accepted)
            continue;
        EXPECT_DOUBLE_EQ(reader.m_dwell_time, c.dwell);
        EXPECT_EQ(reader.m_number_of_scans, c.scans);
        EXPECT_EQ(reader.m_skip_lines, c.skip);
        EXPECT_EQ(reader.m_header_lines, c.header);
        EXPECT_EQ(reader.m_find_string, c.find);
        EXPECT_DOUBLE_EQ(reader.m_expand_factor, c.expand);
        // "/data/run.dat" has 13 characters, so the blank is at 13 and the dash of the first
        // option at 14. PathEnd gives the place of the dash.
        EXPECT_EQ(reader.PathEnd(), c.options.empty() ? 13u : 13u + 1u);
    }
}

TEST(ColumnOptions, AnOptionTextInThePathCountsAndEndsThePath)
{
    CNistSTDFiles reader(ShownReporter());
    CVamasExp header;
    ASSERT_TRUE(reader.ReadColumnOptions("/data/a-cps.tsf", header));
    EXPECT_EQ(reader.m_counts_per_second, 1);
    // "/data/a" takes places 0 to 6, so the dash inside the file name is at 7 and the path is
    // taken to end there.
    EXPECT_EQ(reader.PathEnd(), 7u);
    // At position 0 an option counts as absent.
    CNistSTDFiles other(ShownReporter());
    ASSERT_TRUE(other.ReadColumnOptions("-cps", header));
    EXPECT_EQ(other.m_counts_per_second, 0);
}

// A ".dat" ending is replaced whatever its case; another ending stays and ".vms" is added. The
// last argument is where the path ends. It may point at the blank (8 in the last case) or at the
// dash behind it (12 in the second), and no blank may be left in the name.
TEST(ColumnOptions, OutputNames)
{
    EXPECT_EQ(CNistSTDFiles::OutputName("/d/run1.dat", ".dat", 11), "/d/run1.vms");
    EXPECT_EQ(CNistSTDFiles::OutputName("/d/RUN1.DAT -anode mg", ".dat", 12), "/d/RUN1.vms");
    EXPECT_EQ(CNistSTDFiles::OutputName("/d/a.irr", ".dat", 8), "/d/a.irr.vms");
    EXPECT_EQ(CNistSTDFiles::OutputName("/d/a.tsf -cps", ".dat", 8), "/d/a.tsf.vms");
}

TEST(ColumnOptions, LineDelimiterFollowsTheFirstLine)
{
    struct Case {
        std::string text;
        char delimiter;
    };
    // CR LF counts as a line feed, which leaves the CR on the line for the row reader to cope
    // with. The search covers 4096 characters: a line feed at index 4095 is found, one at 4096 is
    // not. A CR at index 4095 still has the character after it looked at, so that pair gives a
    // line feed. If no line feed is found the answer is CR, even for an empty text.
    const Case cases[] = {
        {"1 2\n3 4\n", '\n'},
        {"1 2\r\n3 4\r\n", '\n'},
        {"1 2\r3 4\r", '\r'},
        {"1 2", '\r'},
        {std::string(4095, 'a') + "\nb", '\n'},
        {std::string(4096, 'a') + "\nb", '\r'},
        {std::string(4095, 'a') + "\r\nb", '\n'},
        {std::string(4096, 'a') + "\r\nb", '\r'},
        {"", '\r'},
    };
    for (const Case& c : cases) {
        // The size is printed instead of the text, which may be over 4000 characters long.
        EXPECT_EQ(CNistSTDFiles::ChooseLineDelimiter(c.text), c.delimiter) << c.text.size();
    }
}

// Blocks of one .tsf file: regular abscissa start and step, values, species.
TEST_F(ColumnFiles, TsfBlocksSplitAtEndsAndJumps)
{
    struct Expected {
        double start;
        double step;
        std::vector<double> values;
        std::string species;
    };
    struct Case {
        std::string name;
        std::string text;
        std::string options;
        std::vector<Expected> blocks;
    };
    // On a restart the row that falls back, "100 4", ends the block and is used up, so the next
    // block begins at 101. Equal abscissae at the start are dropped together: 7, 7, 8, 9 begins at
    // 8. Count rates are multiplied by sweeps and dwell time: 10 * 4 * 0.5 s = 20. FTIR data are
    // reversed and negated, so 400 to 404 starts at -404 and still rises by 2, while the species
    // text keeps the positive range.
    const Case cases[] = {
        {"blank line splits", "1 10\n2 11\n3 12\n\n5 20\n6 21\n", "",
         {{1, 1, {10, 11, 12}, "1 - 3"}, {5, 1, {20, 21}, "5 - 6"}}},
        {"hash line splits", "1 10\n2 11\n# next\n\n5 20\n6 21\n", "",
         {{1, 1, {10, 11}, "1 - 2"}, {5, 1, {20, 21}, "5 - 6"}}},
        {"question mark splits", "1 10\n2 11\n\t?\n5 20\n6 21\n", "",
         {{1, 1, {10, 11}, "1 - 2"}, {5, 1, {20, 21}, "5 - 6"}}},
        {"restart loses its first point", "100 1\n101 2\n102 3\n100 4\n101 5\n102 6\n", "",
         {{100, 1, {1, 2, 3}, "100 - 102"}, {101, 1, {5, 6}, "101 - 102"}}},
        {"equal leading abscissae dropped", "7 1\n7 2\n8 3\n9 4\n", "", {{8, 1, {3, 4}, "8 - 9"}}},
        {"comma pairs, CR LF, tabs", "1,10\r\n2 , 11\r\n3\t12\r\n", "", {{1, 1, {10, 11, 12}, "1 - 3"}}},
        {"last line without delimiter", "1 10\n2 11\n3 12", "", {{1, 1, {10, 11, 12}, "1 - 3"}}},
        {"count rates", "1 10\n2 11\n", " -cps -sweeps 4 -dwell 500", {{1, 1, {20, 22}, "1 - 2"}}},
        {"ftir reversed", "400 1\n402 2\n404 3\n", " -ftir", {{-404, 2, {3, 2, 1}, "400 - 404"}}},
        {"find text and skip", "title\nBinding Energy, counts\nskipped\n280 1\n280.1 2\n", " -findstr binding -skip 1",
         {{280, 0.1, {1, 2}, "280 - 280.1"}}},
        {"header lines once", "h1\nh2\n1 10\n2 11\n", " -header 2", {{1, 1, {10, 11}, "1 - 2"}}},
        {"no data", "\n\n", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so the check that no output exists cannot trip over the file
        // written by the case before.
        qxtest::CTempDir own;
        const std::string path = own.Write("a.tsf", c.text);
        // Kinetic energies: our reader keeps a binding-energy block descending.
        output = path + " -energy ke" + c.options;
        const int result = CNistSTDFiles(ShownReporter()).ConvertColumnFile(output, 0);
        // An empty list of blocks stands for a conversion that must fail and write nothing.
        if (c.blocks.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(fs::exists(path + ".vms"));
            continue;
        }
        ASSERT_NE(result, 0);
        EXPECT_EQ(output, path + ".vms");
        auto file = ReadOutput();
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), static_cast<int>(c.blocks.size()));
        for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
            const Expected& e = c.blocks[static_cast<std::size_t>(b)];
            CVamasBlock& block = *file->GetBlock(b);
            // The start and step are compared with a tolerance because 280.1 - 280 is not exactly
            // 0.1 in binary.
            EXPECT_NEAR(block.GetAbscissaStart(), e.start, 1e-9) << b;
            EXPECT_NEAR(block.GetAbscissaIncrement(), e.step, 1e-9) << b;
            EXPECT_EQ(Values(block), e.values) << b;
            EXPECT_EQ(Species(block), e.species) << b;
        }
    }
}

TEST_F(ColumnFiles, BadRowsFailTheConversionNamingFileAndLine)
{
    // The first file of the folder is good; the second holds a bad row.
    // Nothing is written over the old output, and the user is told which
    // file and line are at fault, not that a write failed.
    struct Case {
        const char* selected;
        // The mode chooses the row format: 1 goes with .irr, 2 with .irf, 3 with .irm, 4 with .irs
        // and 5 with .irl, while 0 serves .tsf and .dat.
        int mode;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"a.tsf", 0, "title\n1 10\n2 11\n", "line 1: it is not two numbers (separated by white space or a comma)"},
        {"a.tsf", 0, "1 10\n2 11\n  \n3 12\n", "line 3: it is not two numbers (separated by white space or a comma)"},
        {"a.tsf", 0, "1 10\nx\n", "line 2: it is not two numbers (separated by white space or a comma)"},
        {"a.tsf", 0, "1 10\n2 11\n3 ; 12", "line 3: it is not two numbers (separated by white space or a comma)"},
        {"a.irf", 2, "1 10\n2 11\n3 x\n",
         "2.dat, line 3: it is not two numbers (separated by white space, a comma or a semicolon)"},
        {"a.irr", 1, "1 10\n2 11\n3 12\nx y\n", "2.dat, line 4: it is not two numbers (separated by white space or a comma)"},
        {"a.irr", 1, "0 5\n0.0003 7\n", "2.dat, line 2: the block ending here has abscissa steps below 0.0003"},
        {"a.irm", 3, "1 10\n2 11\n\n4 4\n", "2.dat, line 3: the block ending here has fewer than three points"},
        {"a.irm", 3, "1 10\n1 11\n1 12\n", "2.dat, line 3: the block ending here has one abscissa value only"},
        {"a.irs", 4, "#L\n1 2 3 4\n2 2 3 4\n3 2 3\n",
         "2.dat, line 4: it is not four numbers (separated by white space or commas)"},
        {"a.irs", 4, "#S\n#L\n1 2 3 4\n2 2 3 4\n\n", "2.dat, line 5: the scan ending here has fewer than three rows"},
        {"a.irs", 4, "#L\n1 2 3 4\n2 2 3 4\n3 2 3 4\n\n#S 2\n", "2.dat, line 6: the file ends inside a scan header "
                                                                 "(no line beginning \"#L\")"},
        {"a.irl", 5, "1 10 20\n2 11 21\n3 12\n", "2.dat, line 3: it has no abscissa or no number in value column 2"},
        {"a.dat -dsims", 0, "0 1\n1 2\n2 x\n",
         "2.dat, line 3: it is not an etch time and a count (separated by white space or a comma)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A desktop for each case starts with an empty message list, so the check below can demand
        // exactly one message.
        qx::CHeadlessDesktopScope own_desktop;
        qxtest::CTempDir own;
        // Only a ".tsf" in mode 0 is converted by itself. The other selections stand for their
        // folder, which is why the selected file need not exist and 1.dat and 2.dat are written
        // instead.
        const bool single = c.mode == 0 && std::string(c.selected).ends_with(".tsf");
        const std::string path = single ? own.Write(c.selected, c.text) : own.Path(c.selected);
        if (!single) {
            // The good file has to suit the row format of the mode: four columns for mode 4, three
            // for mode 5, two for the rest. Otherwise 1.dat would fail first and the message would
            // name the wrong file.
            own.Write("1.dat", c.mode == 4   ? "#L\n1 2 3 4\n2 2 3 4\n3 2 3 4\n"
                               : c.mode == 5 ? "1 10 20\n2 11 21\n3 12 22\n"
                                             : "1 10\n2 11\n3 12\n");
            own.Write("2.dat", c.text);
        }
        const std::string name = qx::FileNamePart(path.substr(0, path.find(' ')));
        // find gives npos when there are no options; the `min` turns that into the full length, so
        // the whole path is taken as the file name.
        const std::string old = CNistSTDFiles::OutputName(path, ".dat", std::min(path.find(" -"), path.size()));
        // An output of the same name is there beforehand. Its text is read back below, which shows
        // more than its mere existence would: it was not emptied or rewritten.
        own.Write(qx::FileNamePart(old), "old");
        output = path;
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertColumnFile(output, c.mode), 0);
        EXPECT_EQ((*own_desktop).Messages(),
                  std::vector<std::string>{name + ": " + c.why + ", so no VAMAS file was written"});
        std::ifstream kept_file(old);
        std::string kept;
        std::getline(kept_file, kept);
        EXPECT_EQ(kept, "old");
    }
}

// The technique outranks the other options: with " -sims -anode mg" the source is the ion gun and
// not Mg, and with " -iss -uvvis" the abscissa stays kinetic energy and does not become
// wavelength.
TEST_F(ColumnFiles, TsfBlockFieldsFollowTheTechnique)
{
    const std::string text = "1 10\n2 11\n";
    struct Case {
        std::string options;
        int technique;
        std::string abscissa;
        e_units units;
        std::string source;
        double polar;
    };
    const Case cases[] = {
        {" -anode mg -energy ke", 12, "Kinetic Energy", kUnitsEV, "Mg", 0.0},
        {" -sims -anode mg", 7, "Mass", kUnitsU, "Ion Gun", 0.0},
        {" -iss -uvvis", 6, "Kinetic Energy", kUnitsEV, "Ion Gun", 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        qxtest::CTempDir own;
        output = own.Write("a.tsf", text) + c.options;
        ASSERT_NE(CNistSTDFiles(ShownReporter()).ConvertColumnFile(output, 0), 0);
        auto file = ReadOutput();
        ASSERT_NE(file, nullptr);
        const CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.GetTechnique(), c.technique);
        EXPECT_EQ(block.GetAbscissaLabel(), c.abscissa);
        EXPECT_EQ(block.GetAbscissaUnits(), c.units);
        EXPECT_EQ(ColumnFileSource(block), c.source);
        // The angle and the ion are checked for technique 6 alone, so `polar` has no effect in the
        // other rows. Atomic number 2 is helium.
        if (c.technique == 6) {
            EXPECT_DOUBLE_EQ(block.GetSourcePolarAngle(), c.polar);
            EXPECT_EQ(block.GetSputteringIonAtomicNumber(), 2);
        }
    }
}

// A line holding the path of a ".VGD" file supplies the names of the block that follows, even
// though " -skip 1" keeps that line out of the data.
TEST_F(ColumnFiles, VgdLinesNameTheBlock)
{
    struct Case {
        std::string line;
        std::string identifier;
        std::string species;
    };
    // With more text after the path the species keeps the ending, "C1s.VGD"; without it the ending
    // is cut. A file named like its own folder, s1 in s1, is taken as the wide scan and called
    // "Survey".
    const Case cases[] = {
        {"C:\\exp\\s1\\C1s.VGD more text", "C1s", "C1s.VGD"},
        {"C:\\exp\\s1\\C1s.VGD", "C1s", "C1s"},
        {"C:\\exp\\s1\\s1.VGD", "Wide", "Survey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        qxtest::CTempDir own;
        output = own.Write("a.tsf", c.line + "\n1 10\n2 11\n") + " -skip 1";
        ASSERT_NE(CNistSTDFiles(ShownReporter()).ConvertColumnFile(output, 0), 0);
        auto file = ReadOutput();
        ASSERT_NE(file, nullptr);
        const CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.GetBlockIdentifier(), c.identifier);
        EXPECT_EQ(Species(block), c.species);
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        // Two comments come from the line: the folder that holds the file, then the full line in
        // lower case.
        EXPECT_EQ(comments, (std::vector<std::string>{"s1", qx::ToLower(c.line)}));
    }
}

TEST_F(ColumnFiles, AFolderOfDatFilesBecomesOneFileInPathOrder)
{
    // The empty line splits this file into two blocks, which share one set number because sets
    // count files and not blocks.
    dir.Write("run2.dat", "1 10\n2 11\n\n5 1\n6 2\n");
    dir.Write("run10.DAT", "1 30\n2 31\n");
    dir.Write("empty.dat", "\n");
    // Must not show up in the result: text files are read when the folder has no .dat file. Its
    // equal abscissae would be noticed if it were.
    dir.Write("other.txt", "1 99\n2 99\n");
    dir.Write(".hidden.dat", "1 40\n2 41\n");
    fs::create_directory(dir.Path("sub.dat"));
    ASSERT_NE(Convert("run2.dat", " -anode mg -energy ke"), 0);
    EXPECT_EQ(output, dir.Path("run2.vms"));
    auto file = ReadOutput();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    // A hidden file is listed like the others (set 1); empty.dat (2) gives
    // no block; run10.DAT (3) before run2.dat (4); the folder sub.dat is no file.
    const double sets[] = {1, 3, 4, 4};
    // The order is by character and not by number: "." comes before letters, and "run10" before
    // "run2" because "1" is less than "2".
    const char* const names[] = {".hidden.dat", "run10.DAT", "run2.dat", "run2.dat"};
    const char* const species[] = {"1 - 2", "1 - 2", "1 - 2", "5 - 6"};
    for (int b = 0; b < 4; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), sets[b]) << b;
        EXPECT_EQ(block.GetBlockIdentifier(), names[b]) << b;
        EXPECT_EQ(block.GetSampleIdentifier(), dir.Path(names[b])) << b;
        EXPECT_EQ(Species(block), species[b]) << b;
        EXPECT_EQ(ColumnFileSource(block), "Mg") << b;
    }
    // There is a row label for each listed file, empty.dat included, so label index b belongs to
    // set b + 1 even where a file gave no block.
    ASSERT_EQ(file->GetNumberOfRowLabels(), 4);
    EXPECT_EQ(file->GetRowLabel(0), dir.Path(".hidden.dat"));
    EXPECT_EQ(file->GetRowLabel(1), dir.Path("empty.dat"));
    EXPECT_EQ(file->GetRowLabel(2), dir.Path("run10.DAT"));
    EXPECT_EQ(file->GetRowLabel(3), dir.Path("run2.dat"));

    // xyconv reads the same regular blocks.
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv missing";
    const auto oracle = convtest::ReadWithXyconv(output, "vamas");
    const std::vector<std::vector<double>> expected[] = {
        {{1, 2}, {40, 41}}, {{1, 2}, {30, 31}}, {{1, 2}, {10, 11}}, {{5, 6}, {1, 2}}};
    ASSERT_EQ(oracle.size(), 4u);
    for (std::size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(oracle[b].columns, expected[b]) << b;
        // Our own reader is held against the same numbers, so a mistake it shared with the writer
        // would still show in the xyconv comparison above.
        EXPECT_EQ(Values(*file->GetBlock(static_cast<int>(b))), expected[b][1]) << b;
    }
}

// The endings are tried in turn: .dat, then .txt, then .csv, and the first that is present
// excludes the later ones. Once a.txt exists, b.csv is no longer read.
TEST_F(ColumnFiles, TxtThenCsvWhenNoDat)
{
    dir.Write("b.csv", "1,5\n2,6\n3,7\n");
    ASSERT_NE(Convert("b.csv", "", 2 /* .irf over the folder */), 0);
    EXPECT_EQ(output, dir.Path("b.csv.vms"));
    dir.Write("a.txt", "1 5\n2 6\n3 7\n");
    // x.irf does not exist; the name serves to find the folder. The single block below shows that
    // a.txt was read without b.csv.
    ASSERT_NE(Convert("x.irf", "", 2), 0);
    auto file = ReadOutput();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "a.txt");
}

// The test for the ending minds the case here, so "A.TSF" is not converted itself. The folder scan
// then finds z.dat, which gives the one block.
TEST_F(ColumnFiles, SelectingACapitalTsfScansTheFolder)
{
    dir.Write("A.TSF", "1 1\n2 2\n");
    dir.Write("z.dat", "1 3\n2 4\n");
    ASSERT_NE(Convert("A.TSF"), 0);
    auto file = ReadOutput();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "z.dat");
}

TEST_F(ColumnFiles, NothingToConvertSaysSo)
{
    // This has to come first: once blank.dat is in the folder, a missing selection would get the
    // message about files without data instead.
    EXPECT_EQ(Convert("none.dat"), 0);
    dir.Write("empty.tsf", "\n\n");
    EXPECT_EQ(Convert("empty.tsf"), 0);
    dir.Write("blank.dat", "\n");
    EXPECT_EQ(Convert("none.irr", "", 1), 0);
    EXPECT_EQ((*desktop).Messages(),
              (std::vector<std::string>{
                  "none.dat: its folder holds no .dat, .txt or .csv file, so no VAMAS file was written",
                  "empty.tsf: it holds no block of data, so no VAMAS file was written",
                  "none.irr: no file of its folder holds a block of data, so no VAMAS file was written"}));
    // An "-expand" option out of its range is said.
    std::string expanded = dir.Path("blank.dat") + " -expand 99";
    // The option is refused before the data count, so the message is about " -expand" although
    // blank.dat holds no data either. It names the file without its options.
    EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertColumnFile(expanded, 0), 0);
    EXPECT_EQ((*desktop).Messages().back(),
              "blank.dat: its \"-expand\" option is not a number above 1 and at most 50, so no VAMAS file "
              "was written");
}

// Steps of -0.5 and +0.2 cannot be stored as a start and an increment, so the abscissae are
// written as variable 0 and the counts as variable 1.
TEST_F(ColumnFiles, IrfBlocksKeepTheirAbscissae)
{
    // " -skip 1" passes over the XPIXEL line at the head of each block, whose two numbers still
    // reach the label. The first block ends at the marker line and the second at the empty line.
    // The second is kept with two points, while the last, ended by the file, is not. The third row
    // of the first block also shows the semicolon as a separator.
    dir.Write("p.dat", "XPIXEL 3 YPIXEL 7\n5 1\n4.5 2\n4.7;3\n>>>>>End Processed Spectral Data<<<<<\n"
                       "XPIXEL 4 YPIXEL 7\n1 1\n2 2\n\n"
                       "XPIXEL 5 YPIXEL 7\n1 1\n2 2\n");
    ASSERT_NE(Convert("p.irf", " -skip 1 -cps -sweeps 2 -energy ke", 2), 0);
    auto file = ReadOutput();
    ASSERT_NE(file, nullptr);
    // The third block ends with the file after two points: no block.
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    std::string label;
    e_units units{};
    file->GetBlock(0)->GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(label, "3 , 7 : counts");  // the VAMAS text keeps no leading blank
    EXPECT_EQ(Values(*file->GetBlock(0), 0), (std::vector<double>{5, 4.5, 4.7}));
    // Counts times 2 sweeps times the default dwell of 1 second: 1, 2, 3 become 2, 4, 6.
    EXPECT_EQ(Values(*file->GetBlock(0), 1), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(Values(*file->GetBlock(1), 1), (std::vector<double>{2, 4}));

    const auto python = convtest::ReadWithPython(output);
    ASSERT_EQ(python.size(), 2u);
    // Checked first because column 2 is read below; a shorter list would be read out of bounds.
    ASSERT_GE(python[0].columns.size(), 3u);
    EXPECT_EQ(python[0].columns[0], (std::vector<double>{5, 4.5, 4.7}));
    EXPECT_EQ(python[0].columns[2], (std::vector<double>{2, 4, 6}));
}

// The file carries no mass names, so the masses are told apart by their runs: a new run begins
// where the etch time falls back or a line is empty.
TEST_F(ColumnFiles, DynamicSimsRunsBecomeProfileBlocksWithCycleTimes)
{
    // Three masses cycled: runs start at etch times 0, 2 and 5, the cycle is 10 s.
    std::string text;
    for (int cycle = 0; cycle < 4; ++cycle)
        text += qx::Format("%d %d\n", 10 * cycle, 100 + cycle);
    // The third row uses a comma. That is allowed here because the first two rows of the run are
    // separated by white space.
    for (int cycle = 0; cycle < 3; ++cycle)
        text += qx::Format(cycle == 2 ? "%d , %d\n" : "%d %d\n", 2 + 10 * cycle, 200 + cycle);
    // This run is ended by an empty line, the first by the etch time falling from 30 to 2, so both
    // ways of ending are covered.
    text += "\n";
    for (int cycle = 0; cycle < 3; ++cycle)
        text += qx::Format("%d %d\n", 5 + 10 * cycle, 300 + cycle);
    dir.Write("p.dat", text);
    dir.Write("q.dat", "0 7\n10 8\n20 9\n");
    ASSERT_EQ(Convert("p.dat", " -dsims -cps"), 1);
    EXPECT_EQ(output, dir.Path("p.vms"));
    auto file = ReadOutput();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().GetExperimentMode(), kModeSDPSV);
    std::vector<std::string> comments;
    file->GetExperiment().GetCommentLines(comments);
    // Written first again after the profile header's reset (our reader takes
    // the row-label lines out).
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments[0], "Conversion string = " + dir.Path("p.dat") + " -dsims -cps");
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    struct Expected {
        const char* id;
        std::vector<double> etch, counts;
        // The time spent on the mass within one cycle, which runs to the start of the next mass: 2
        // - 0 = 2, 5 - 2 = 3, and for the last one the rest of the cycle, 10 - 5 = 5. With " -cps"
        // the rates are multiplied by it: 100 * 2 = 200, 200 * 3 = 600, 300 * 5 = 1500.
        double cycle;
    };
    const Expected expected[] = {
        {"Mass1 p.dat", {0, 10, 20, 30}, {200, 202, 204, 206}, 2},
        {"Mass2 p.dat", {2, 12, 22}, {600, 603, 606}, 3},
        {"Mass3 p.dat", {5, 15, 25}, {1500, 1505, 1510}, 5},
        // One mass: its own second etch time less its first; nothing carried over.
        {"Mass1 q.dat", {0, 10, 20}, {70, 80, 90}, 10},
    };
    for (int b = 0; b < 4; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        const Expected& e = expected[b];
        EXPECT_EQ(block.GetBlockIdentifier(), e.id);
        EXPECT_EQ(block.GetTechnique(), kTechniqueSIMS);
        ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 9) << e.id;
        std::vector<double> cycles, times;
        // Variable 0 is the cycle number from 0, and variables 4 and 8 repeat the mass's time for
        // each cycle; the lists are made as long as the run.
        for (std::size_t j = 0; j < e.etch.size(); ++j) {
            cycles.push_back(static_cast<double>(j));
            times.push_back(e.cycle);
        }
        EXPECT_EQ(Values(block, 0), cycles) << e.id;
        EXPECT_EQ(Values(block, 1), e.counts) << e.id;
        EXPECT_EQ(Values(block, 2), e.etch) << e.id;
        EXPECT_EQ(Values(block, 4), times) << e.id;
        EXPECT_EQ(Values(block, 8), times) << e.id;
        EXPECT_EQ(Values(block, 3), std::vector<double>(e.etch.size(), 1.0)) << e.id;
    }
}

TEST_F(ColumnFiles, DynamicSimsEdges)
{
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<std::vector<double>> etch;  // per block
    };
    // The separator matters for the first two rows of a run only: a comma there means no run is
    // recognised, a comma in row 3 is accepted. A repeated first etch time drops both rows, so 0,
    // 0, 5, 10 keeps 5 and 10.
    const Case cases[] = {
        {"comma between the first two points", "0,1\n10,2\n20,3\n", 0, {}},
        {"comma on later lines", "0 1\n10 2\n20,3\n", 1, {{0, 10, 20}}},
        {"a bad line inside a run", "0 1\n10 2\nx y\n", 0, {}},
        {"repeated first etch time", "0 1\n0 2\n5 3\n10 4\n", 1, {{5, 10}}},
        {"run ended by a short line", "0 1\n1 2\n\n7 1\n9 2\n", 1, {{0, 1}, {7, 9}}},
    };
    for (const Case& c : cases) {
        // The output has the same name each time, so the folder is cleared; a left-over a.vms
        // would break the check that a failed case writes none.
        fs::remove_all(dir.Path("d"));
        fs::create_directories(dir.Path("d"));
        dir.Write("d/a.dat", c.text);
        output = dir.Path("d/a.dat") + " -dsims";
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertColumnFile(output, 0), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_FALSE(fs::exists(dir.Path("d/a.vms"))) << c.name;
            continue;
        }
        auto file = ReadOutput();
        ASSERT_TRUE(file) << c.name;
        ASSERT_EQ(file->GetNumberOfBlocks(), static_cast<int>(c.etch.size())) << c.name;
        for (std::size_t b = 0; b < c.etch.size(); ++b)
            EXPECT_EQ(Values(*file->GetBlock(static_cast<int>(b)), 2), c.etch[b]) << c.name;
    }
}

TEST_F(ColumnFiles, DynamicSimsRunsThatStopShortOfTheEndAreTold)
{
    // A run whose first points are not two numbers separated by white space
    // ends the file: the runs before it are written and the person learns
    // from which line the rest was not converted.
    fs::create_directories(dir.Path("s"));
    dir.Write("s/a.dat", "0 1\n10 2\n20 3\n\n0,4\n10,5\n20,6\n");
    dir.Write("s/b.dat", "0 7\n10 8\n");
    output = dir.Path("s/a.dat") + " -dsims";
    // The result is 1 although part of a.dat was left out, so the message is the one sign of it.
    // The second file must still be converted.
    ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertColumnFile(output, 0), 1);
    auto file = ReadOutput();
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(Values(*file->GetBlock(0), 2), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(Values(*file->GetBlock(1), 2), (std::vector<double>{0, 10}));
    EXPECT_EQ((*desktop).Messages(), (std::vector<std::string>{"a.dat: line 5: a run does not begin with an etch time and a "
                                                    "count separated by white space, so the rest of the file was "
                                                    "not converted"}));
}

// Options travel inside the path here too: the dispatcher has to pass " -skip 1" on, or the title
// line would fail as a bad row.
TEST_F(ColumnFiles, TheDispatcherRunsTheColumnConverter)
{
    CConvertDispatcher dispatcher;
    EXPECT_TRUE(convtest::BuiltReader("CNistSTDFiles::ConvertColumnFile"));
    std::string path = dir.Write("s.tsf", "title\n1 1\n2 2\n3 3\n");
    path += " -skip 1";
    // Content recognition does not claim the ".tsf" file; its row does.
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("s.tsf.vms"));
    EXPECT_TRUE(convtest::ReadVamas(path));
    // A conversion that fails gives its reason to the dispatcher, which names
    // the selected file; no box of the converter's own.
    std::string bad = dir.Write("b.tsf", "1 1\n2 x\n");
    const auto result = dispatcher.ConvertFile(bad, 0, 0, ShownReporter());
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.reason, "b.tsf: line 2: it is not two numbers (separated by white space or a comma), so no VAMAS "
                             "file was written");
    // Called directly, the converter shows such a reason in a message box, as the tests above
    // check. Through the dispatcher it comes back in the result, and a box as well would tell the
    // user twice.
    EXPECT_TRUE((*desktop).Messages().empty());
}

}  // namespace

namespace {

// Runs the fuzz entry on the stored seeds as an ordinary test, so a seed that fails is noticed
// without a fuzzing build.
TEST(StandardFormatsFuzzSeeds, EverySeedRunsCleanly)
{
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORXPS_SOURCE_DIR) / "fuzz/seeds/StandardFormats")) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument are needed: without them this line
        // declares a function instead of a string.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(fuzzone::RunStandardFormats(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++seeds;
    }
    // An empty seed folder would leave the loop without a single check, and the test would pass
    // having run nothing.
    EXPECT_GT(seeds, 0);
}

TEST(StandardFormatsFuzzSeeds, ABlockStopsAtItsPointLimit)
{
    qx::CHeadlessDesktopScope desktop;
    // The fuzz entry gets the text with this leading byte; the direct read below cuts it off again
    // with substr(1).
    std::string text = "\n";
    for (int i = 0; i < CNistSTDFiles::kMaxPoints + 5; ++i)
        text += std::to_string(i) + " 1\n";
    EXPECT_TRUE(fuzzone::RunStandardFormats(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    CNistSTDFiles reader(ShownReporter());
    CVamasExp header;
    // ReadTsfBlock works with the members set here, so the options are read first even when the
    // string holds none.
    ASSERT_TRUE(reader.ReadColumnOptions("/x/a.tsf", header));
    // The stream is given a view into `text`, so the string has to stay unchanged while blocks are
    // read from it.
    CColumnStream in(std::string_view(text).substr(1), '\n', CNistSTDFiles::kMaxLine);
    CVamasBlock first, second;
    // A full block ends the read with the file still open, and the next call goes on from there.
    // The 5 points over the limit all appear in the second block, so no row is lost where the two
    // meet.
    EXPECT_EQ(reader.ReadTsfBlock(in, header, first), CNistSTDFiles::kMoreBlocks);
    EXPECT_EQ(first.GetPointsPerOrdinate(), CNistSTDFiles::kMaxPoints);
    EXPECT_EQ(reader.ReadTsfBlock(in, header, second), CNistSTDFiles::kFileEnded);
    EXPECT_EQ(second.GetPointsPerOrdinate(), 5);
}

}  // namespace

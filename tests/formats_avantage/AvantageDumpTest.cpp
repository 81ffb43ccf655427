// Avantage dumps: the pre-scan's block counts, the header and block
// template, spectrum, profile and iteration layouts.
#include "formats/avantage/AvantageDump.h"
#include "formats/lab/LabStream.h"
#include "formats/avantage/VGAvantage.h"

#include "AvantageFixtures.h"
#include "formats_standard/BlockValues.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using avtest::DumpText;
using avtest::Section;

using standardtest::Values;

// Holds what a reader call leaves behind, so that a test can still check it once the stream and
// the reader are gone. Blocks past the cursor stay default-constructed, so the cursor, not the
// size of the array, tells how many were filled.
struct Parsed {
    // 1 when the dump was read, 0 when the reader refused it, -1 when a stream error escaped the
    // reader.
    int result = 0;
    int cursor = 0;
    CVamasExp exp;
    std::vector<CVamasBlock> blocks;
};

// Runs the reader method for a kind: 3 is an image, 4 and 5 share the two-axis reader and differ
// in its last argument, 2 is iterations, and any other number is read as a spectrum. The default
// of 64 blocks is well above the 15 that the largest dump here fills.
Parsed Parse(const std::string& text, int kind, int size = 64)
{
    Parsed p;
    // The array is sized before the call because the reader fills existing blocks; a size of 0
    // makes the call fail for want of room.
    p.blocks.resize(static_cast<std::size_t>(size));
    CLabStream in(text);
    CVGAvantage reader(ShownReporter());
    // Stream errors alone become -1. Another exception type would leave this helper and fail the
    // running test, so an unexpected throw is not mistaken for a cut-off dump.
    try {
        if (kind == 3)
            p.result = reader.ParseImageDump(in, p.exp, p.blocks, p.cursor, 0, 0);
        else if (kind == 4 || kind == 5)
            p.result = reader.ParseTwoAxisDump(in, p.exp, p.blocks, p.cursor, 0, kind == 4 ? 1 : 0);
        else
            p.result = kind == 2 ? reader.ParseIterationDump(in, p.exp, p.blocks, p.cursor, 0, 0)
                                 : reader.ParseSpectrumDump(in, p.exp, p.blocks, p.cursor, 0, 0);
    } catch (const CLabStreamError&) {
        p.result = -1;
    }
    return p;
}

// Runs just the counting pass, with the same kind numbers and the same last argument for kind 4 as
// Parse, and turns a stream error into -1 in the same way.
int Prescan(const std::string& text, int kind, int& count)
{
    CLabStream in(text);
    CVGAvantage reader(ShownReporter());
    // Cleared here because callers reuse one variable for several dumps; a count of 0 afterwards
    // therefore belongs to this dump.
    count = 0;
    try {
        return reader.Prescan(in, count, kind, kind == 4 ? 1 : 0);
    } catch (const CLabStreamError&) {
        return -1;
    }
}

// The rows change the axis declarations and keep the fixture's single data section, so the
// expected counts can come from the declarations alone.
TEST(AvantagePrescan, BlockCountsByKind)
{
    // The axis lines replace the fixture's lists, and the "$DATAAXES=" and "$SPACEAXES=" numbers
    // follow from the sizes of these lists.
    struct Case {
        const char* name;
        int kind;
        std::vector<std::string> data_axes;
        std::vector<std::string> space_axes;
        int result;
        int count;
    };
    // A data axis gives its first and last index, so "0 , 11" stands for 12 points. Three axes
    // multiply the two that are not energy: 4 times and 10 distances give 40. Iterations run 1 to
    // 5 and 1 to 3, which gives 15. With both etch axes the 8 times count, not the 5 levels, in
    // either order. Kind 4 counts the 64 X points and kind 5 the 32 Y points.
    const std::vector<Case> cases = {
        {"energy only", 1, {"0 = 0 , 300, 1", "1 = 0 , 0, 0"}, {"0 = 280 , 0.5 , 301 , ENERGY"}, 1, 1},
        {"etch time", 1, {"0 = 0 , 300, 1", "1 = 0 , 11, 1"}, {"0 = 280 , 0.5 , 301 , ENERGY", "1 = 0 , 30 , 12 , ETCHTIME"}, 1, 12},
        {"level then time", 1, {"0 = 0 , 3, 2"}, {"0 = 0 , 1 , 5 , ETCHLEVEL", "1 = 0 , 1 , 8 , ETCHTIME"}, 1, 8},
        {"time then level", 1, {"0 = 0 , 3, 2"}, {"0 = 0 , 1 , 8 , ETCHTIME", "1 = 0 , 1 , 5 , ETCHLEVEL"}, 1, 8},
        {"three axes", 1, {"0 = 0 , 3, 1", "1 = 0 , 3, 1", "2 = 0 , 9, 1"},
         {"0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 10 , 4 , ETCHTIME", "2 = 0 , 1 , 10 , DISTANCE"}, 1, 40},
        {"iterations", 2, {"0 = 0 , 99, 1", "1 = 1 , 5, 0", "2 = 1 , 3, 0"}, {"0 = 280 , 1 , 100 , ENERGY"}, 1, 15},
        {"image energy", 3, {"0 = 0 , 3, 3", "1 = 0 , 0, 0"},
         {"0 = 0 , 1 , 64 , IMAGE X", "1 = 0 , 1 , 64 , IMAGE Y", "2 = 280 , 1 , 20 , ENERGY x"}, 1, 20},
        {"image alone", 3, {"0 = 0 , 3, 2", "1 = 0 , 0, 0"}, {"0 = 0 , 1 , 64 , IMAGE X", "1 = 0 , 1 , 64 , IMAGE Y"}, 1, 1},
        {"two-axis rows", 4, {"0 = 0 , 3, 1", "1 = 0 , 3, 1", "2 = 0 , 3, 1"},
         {"0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 1 , 64 , X", "2 = 0 , 1 , 32 , Y"}, 1, 64},
        {"two-axis columns", 5, {"0 = 0 , 3, 1", "1 = 0 , 3, 1", "2 = 0 , 3, 1"},
         {"0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 1 , 64 , X", "2 = 0 , 1 , 32 , Y"}, 1, 32},
        {"two-axis with two data axes", 4, {"0 = 0 , 3, 1", "1 = 0 , 3, 1"}, {"0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 1 , 64 , X"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DumpText dump;
        dump.data_axes = c.data_axes;
        dump.space_axes = c.space_axes;
        int count = 0;
        EXPECT_EQ(Prescan(dump.Text(), c.kind, count), c.result);
        // Checked for the refused row as well, which must leave the count at 0.
        EXPECT_EQ(count, c.count);
    }
}

// Separates three outcomes: a refusal (0), a dump that is accepted but gives no blocks (1 with a
// count of 0), and a stream error (-1).
TEST(AvantagePrescan, UnusableDumps)
{
    DumpText no_summary;
    // Drops the "$PROPERTIES=SUM" line, so the axis declarations follow straight after the
    // standard properties.
    no_summary.summary = false;
    int count = 0;
    EXPECT_EQ(Prescan(no_summary.Text(), 1, count), 0);

    DumpText rgb;
    // An RGB value symbol is not an error: the pre-scan succeeds and asks for no blocks.
    rgb.properties.push_back("DS_GEPROPID_VALUE_SYMBOL VT_BSTR = 'RGB'");
    EXPECT_EQ(Prescan(rgb.Text(), 1, count), 1);
    EXPECT_EQ(count, 0);

    // A dump cut off before its space axes fails; one line too long fails.
    const std::string text = DumpText().Text();
    // The text ends right after the data axes, so the search for the space axes runs into the end
    // of the stream.
    EXPECT_EQ(Prescan(text.substr(0, text.find("$SPACEAXES")), 1, count), -1);
    DumpText long_line;
    long_line.properties.push_back(std::string(3000, 'x'));
    EXPECT_EQ(Prescan(long_line.Text(), 1, count), -1);
}

// Follows one dump through the header and the block template. Most expected values come from the
// fixture's defaults; the properties added here supply the spot size, the comment, the collection
// time and the number of scans.
TEST(AvantageDump, SingleSpectrumBlockTemplate)
{
    DumpText dump;
    dump.properties.push_back("DS_SOPROPID_VOLTAGE=12");
    dump.properties.push_back("DS_SOPROPID_CURRENT=2");
    dump.properties.push_back("DS_SOPROPID_WIDTH=400");
    dump.properties.push_back("DS_SOPROPID_LENGTH=200");
    dump.properties.push_back("DS_EXT_SUPROPID_COMMENTS='   a comment'");
    dump.properties.push_back("DS_ACPROPID_ACQ_TIME=0.5");
    dump.properties.push_back("DS_ACPROPID_PERIODS=4");
    Parsed p = Parse(dump.Text(), 1);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 1);
    const CVamasBlock& b = p.blocks[0];
    EXPECT_EQ(b.GetBlockIdentifier(), "C1s Scan");
    EXPECT_EQ(b.m_species_label, "C 1s");
    // The whole of "C 1s" goes into the species label, so a spectrum leaves the transition label
    // empty.
    EXPECT_EQ(b.m_transition_label, "");
    // Taken from the container line: the folder "Sample A" that stands just before the last part,
    // "ds1".
    EXPECT_EQ(b.GetSampleIdentifier(), "Sample A");
    EXPECT_EQ(b.m_analysis_source_label, "Al");
    EXPECT_EQ(b.GetTechnique(), kTechniqueXPS);
    EXPECT_DOUBLE_EQ(b.GetAbscissaStart(), 280.0);
    EXPECT_DOUBLE_EQ(b.GetAbscissaIncrement(), 0.5);
    EXPECT_EQ(b.GetNumberOfScans(), 4);
    EXPECT_DOUBLE_EQ(b.GetSignalCollectionTime(), 0.5);
    // The creation date is read day first: 14/03/2021 is 14 March.
    EXPECT_EQ(b.m_year, 2021);
    EXPECT_EQ(b.m_month, 3);
    EXPECT_EQ(b.m_day, 14);
    EXPECT_EQ(b.m_hours, 10);
    // The five values span two LIST@ lines, four on the first and one on the second, and must join
    // into one ordinate.
    EXPECT_EQ(Values(b), (std::vector<double>{10, 20, 30, 40, 50}));
    ASSERT_EQ(b.GetNumberOfCorrespondingVariables(), 2);
    std::string label;
    e_units units;
    b.GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(label, "Transmission");
    // The dump has no transmission coefficients, so the second variable is filled with 1.0 at each
    // of the five energies.
    EXPECT_EQ(Values(b, 1), std::vector<double>(5, 1.0));
    // Without an etch axis the first experimental variable is 0, and the second holds 1e37, the
    // VAMAS mark for a value that is not known.
    EXPECT_DOUBLE_EQ(b.GetExperimentalVariableValueAt(0), 0.0);
    EXPECT_DOUBLE_EQ(b.GetExperimentalVariableValueAt(1), 1e37);
    std::vector<std::string> comments;
    b.GetCommentLines(comments);
    // The order matters as well as the text: spot size, subject, comment, then lens mode with the
    // creation time. The blanks around the subject and before the comment are trimmed.
    const std::vector<std::string> expected = {"X-ray spot-size: 400 um by 200 um", "first subject", "a comment",
                                               "LENS_MODE_NAME : Standard: 14/03/2021 10:20:30"};
    EXPECT_EQ(comments, expected);
    std::vector<std::string> header;
    p.exp.GetCommentLines(header);
    EXPECT_NE(std::find(header.begin(), header.end(), "FileDesc:first subject"), header.end());
    EXPECT_NE(std::find(header.begin(), header.end(), ";Dump of DataSpace C:\\data\\Sample A\\ds1"), header.end());
}

TEST(AvantageDump, FormatAndAxisDeclarations)
{
    DumpText five;
    // Format 5 is refused, while 3 is accepted below even with a blank in front of it.
    five.format = "5";
    EXPECT_EQ(Parse(five.Text(), 1).result, 0);
    DumpText three;
    three.format = " 3";
    EXPECT_EQ(Parse(three.Text(), 1).result, 1);
    // "$DATAAXES=0": success and no blocks.
    DumpText none;
    // Both lists are emptied so that both declarations say 0. The data section still follows in
    // the text but gives no block.
    none.data_axes.clear();
    none.space_axes.clear();
    const Parsed p = Parse(none.Text(), 1);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.cursor, 0);
    // Too few blocks in the array.
    EXPECT_EQ(Parse(DumpText().Text(), 1, 0).result, 0);
}

// Two lookups that feed the block labels: source and technique from instrument, energy and lens,
// and the species from the title.
TEST(AvantageDump, SourceLabelsAndSpecies)
{
    struct Case {
        std::string instrument, energy, lens;
        const char* label;
        int technique;
    };
    // On a plain instrument 1487.5 still reads as Al while 1489 falls to "Any". "NEXSA" and "Model
    // Alpha 2" get "KA" and the energy without its decimals, so 1253.6 gives "KA1253"; "ALPHA110"
    // does not, although its name also contains "alpha". The Auger lens changes the technique and
    // leaves the label.
    const Case cases[] = {
        {"Model B", "1487.5", "Standard", "Al", kTechniqueXPS},
        {"Model B", "1489", "Standard", "Any", kTechniqueXPS},
        {"Model B", "1489", "Auger", "Any", kTechniqueAESDir},
        {"Model B", "21.2", "Standard", "He I", kTechniqueXPS},
        {"NEXSA", "1486.6", "Standard", "KA1486", kTechniqueXPS},
        {"Model Alpha 2", "1253.6", "Standard", "KA1253", kTechniqueXPS},
        {"ALPHA110", "1253.6", "Standard", "Mg", kTechniqueXPS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument + " " + c.energy);
        DumpText dump;
        // Replaces the whole property list, so title, pass energy and date are absent and the
        // labels must not depend on them.
        dump.properties = {"DS_GEPROPID_INSTRUMENT='" + c.instrument + "'", "DS_SOPROPID_ENERGY=" + c.energy,
                           "DS_ANPROPID_LENS_MODE_NAME='" + c.lens + "'"};
        const Parsed p = Parse(dump.Text(), 1);
        ASSERT_EQ(p.result, 1);
        EXPECT_EQ(p.blocks[0].m_analysis_source_label, c.label);
        EXPECT_EQ(p.blocks[0].GetTechnique(), c.technique);
    }
    // A leading line name is split into element and orbital and the rest dropped, as in "C1s
    // Scan". "Al2p wide" stays whole, as do "Survey" and "Depth", which merely begin like a name.
    const std::pair<const char*, const char*> names[] = {
        {"C1s Scan", "C 1s"}, {"Fe2p", "Fe 2p"}, {"O 1s", "O 1s"}, {"Survey", "Survey"}, {"Al2p wide", "Al2p wide"},
        {"Valence band", "V.B."}, {"  Snap  Cu2p3  x", "Cu 2p3"}, {"Depth", "Depth"}};
    for (const auto& [title, species] : names)
        EXPECT_EQ(avantage::SpeciesFromTitle(title), species) << title;
}

TEST(AvantageDump, TransmissionAppliedAndScaled)
{
    // Quadratic-free coefficient sets: count 8 lowered to 4 by zero [4]..[7].
    DumpText dump;
    // The two non-zero coefficients give T = 10^(0.5 - log10(E / 100)), where 100 is the pass
    // energy set here.
    dump.properties = {"DS_GEPROPID_INSTRUMENT='Model B'", "DS_ANPROPID_PASS=100", "DS_ANPROPID_TXFN_REMOVED=TRUE",
                       "DS_ANPROPID_TXFN_COEFFS=8", "DS_ANPROPID_TXFN_COEFF[0]=0.5", "DS_ANPROPID_TXFN_COEFF[1]=-1",
                       "DS_ANPROPID_TXFN_COEFF[2]=0", "DS_ANPROPID_TXFN_COEFF[3]=0", "DS_ANPROPID_TXFN_COEFF[4]=0",
                       "DS_ANPROPID_TXFN_COEFF[5]=0", "DS_ANPROPID_TXFN_COEFF[6]=0", "DS_ANPROPID_TXFN_COEFF[7]=0",
                       "DS_DATASTORAGEID_DATA_STORAGE_METHOD=1", "DS_ACPROPID_ACQ_TIME=0.5",
                       "DS_ACPROPID_PERIODS=2"};
    // Energies 100 to 500 in steps of 100 make the ratio to the pass energy run from 1 to 5.
    dump.space_axes = {"0 = 100 , 100 , 5 , ENERGY"};
    const Parsed p = Parse(dump.Text(), 1);
    ASSERT_EQ(p.result, 1);
    const std::vector<double> t = Values(p.blocks[0], 1);
    const std::vector<double> y = Values(p.blocks[0]);
    ASSERT_EQ(t.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const double ke = 100.0 + 100.0 * i;
        const double expected_t = std::pow(10.0, 0.5 - std::log10(ke / 100.0));
        EXPECT_NEAR(t[static_cast<std::size_t>(i)], expected_t, 1e-12);
        // The factor 1.0 equals 0.5 s times 2 periods. At i = 1, T is 10^0.5 / 2 = 1.581 and the
        // stored value 20 becomes 31.62. As T falls by the same ratio as the values rise, all five
        // points come to 31.62.
        EXPECT_NEAR(y[static_cast<std::size_t>(i)], (i + 1) * 10.0 * 1.0 * expected_t, 1e-9);
    }
}

TEST(AvantageDump, DepthProfileTakesEtchTimesAsInnerAxis)
{
    DumpText dump;
    dump.data_axes = {"0 = 0 , 4, 1", "1 = 0 , 2, 2"};
    // Level and time both have three points, and the level line repeats number 0. The blocks must
    // take 0, 30 and 60 from the time axis, not 0, 1 and 2 from the level axis.
    dump.space_axes = {"0 = 280 , 0.5 , 5 , ENERGY", "0 = 0 , 1 , 3 , ETCHLEVEL", "1 = 0 , 30 , 3 , ETCHTIME"};
    dump.sections.clear();
    for (int k = 0; k < 3; ++k)
        dump.sections += Section("$DATA=*," + std::to_string(k), 5, 100.0 * k);
    const Parsed p = Parse(dump.Text(), 1);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(p.blocks[static_cast<std::size_t>(k)].GetExperimentalVariableValueAt(0), 30.0 * k);
        EXPECT_DOUBLE_EQ(Values(p.blocks[static_cast<std::size_t>(k)])[0], 100.0 * k);
    }
}

TEST(AvantageDump, ThreeAndFourAxisLayouts)
{
    // N = 3, a position axis first: identifiers take " [inner , outer]".
    DumpText three;
    // Four energies by two by two points give four blocks. In the section line the outer index
    // comes first and changes slowest, so block 3 is outer 1, inner 1.
    three.data_axes = {"0 = 0 , 3, 1", "1 = 0 , 1, 2", "2 = 0 , 1, 1"};
    three.space_axes = {"0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 1 , 2 , POSITION", "1 = 5 , 10 , 2 , ETCHTIME",
                        "2 = 0 , 2 , 2 , DISTANCE"};
    three.sections.clear();
    for (int o = 0; o < 2; ++o)
        for (int i = 0; i < 2; ++i)
            three.sections += Section("$DATA=*," + std::to_string(o) + "," + std::to_string(i), 4, 10.0 * (2 * o + i));
    Parsed p = Parse(three.Text(), 1);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 4);
    // Inner is the distance, 0 + 1 * 2 = 2, and outer is the etch time, 5 + 1 * 10 = 15. The time
    // axis is found although it shares number 1 with the position axis.
    EXPECT_EQ(p.blocks[3].GetSampleIdentifier(), "Sample A [2 , 15]");
    EXPECT_DOUBLE_EQ(p.blocks[3].GetExperimentalVariableValueAt(1), 15.0);
    EXPECT_DOUBLE_EQ(Values(p.blocks[2])[0], 20.0);

    // N = 4 with an "X" axis of 3: three "Counts" variables, no transmission.
    DumpText four;
    // The second and fourth axes have a single point, so the three X points become variables of
    // one block instead of three blocks.
    four.data_axes = {"0 = 0 , 3, 1", "1 = 0 , 0, 0", "2 = 0 , 2, 1", "3 = 0 , 0, 0"};
    four.space_axes = {"0 = 280 , 1 , 4 , ENERGY", "2 = 0 , 1 , 3 , X"};
    four.sections.clear();
    for (int v = 0; v < 3; ++v)
        four.sections += Section("$DATA=*,0," + std::to_string(v) + ",0", 4, 100.0 * v);
    p = Parse(four.Text(), 1);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 1);
    ASSERT_EQ(p.blocks[0].GetNumberOfCorrespondingVariables(), 3);
    for (int v = 0; v < 3; ++v)
        EXPECT_DOUBLE_EQ(Values(p.blocks[0], v)[1], 100.0 * v + 1);
}

TEST(AvantageDump, CutOffSections)
{
    DumpText dump;
    dump.data_axes = {"0 = 0 , 4, 1", "1 = 0 , 1, 1"};
    dump.space_axes = {"0 = 280 , 0.5 , 5 , ENERGY", "1 = 0 , 30 , 2 , ETCHTIME"};
    // Five points make two LIST@ lines, so cutting before "LIST@ 1" leaves four of the five
    // values.
    const std::string first = Section("$DATA=*,0", 5, 1.0);
    const std::string second = Section("$DATA=*,1", 5, 11.0);
    // Cut inside the last section: parsed, that ordinate set to 0.
    dump.sections = first + second.substr(0, second.find("LIST@ 1"));
    Parsed p = Parse(dump.Text(), 1);
    ASSERT_EQ(p.result, 1);
    // The complete first block must survive; the loss is confined to the section that was cut.
    EXPECT_EQ(Values(p.blocks[0]), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Values(p.blocks[1]), std::vector<double>(5, 0.0));
    // Cut inside an earlier section: the stream error reaches the caller.
    dump.sections = first.substr(0, first.find("LIST@ 1")) + "\n";
    EXPECT_EQ(Parse(dump.Text(), 1).result, -1);
    // A LIST@ line with no value counts but adds nothing.
    dump.sections = "$DATA=*,0\nLIST@ 7 =\nLIST@ 1 = 5\n" + second;
    p = Parse(dump.Text(), 1);
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(Values(p.blocks[0]), std::vector<double>(5, 0.0));
}

TEST(AvantageDump, IterationLayout)
{
    DumpText dump;
    // Four energies, five etch times and three iterations give 15 blocks of four values.
    dump.data_axes = {"0 = 0 , 3, 1", "1 = 0 , 4, 1", "2 = 0 , 2, 0"};
    dump.space_axes = {"0 = 280 , 1 , 4 , ENERGY", "1 = 0 , 30 , 5 , ETCHTIME"};
    dump.sections.clear();
    for (int k = 0; k < 15; ++k) {
        std::string values;
        if (k == 0)
            values = "$AXISVALUE=* LABEL='Etch Time' VALUE=60\n$AXISVALUE=* LABEL='Iteration1' VALUE=2\n";
        if (k == 1)
            values = "$AXISVALUE=* LABEL='X' VALUE=1.5\n$AXISVALUE=* LABEL='Y' VALUE=2.5\n";
        // The section line carries just the etch index, which repeats every five sections; the
        // starting value k shows that blocks follow the order of the sections.
        dump.sections += Section("$DATA=*," + std::to_string(k % 5), 4, k, values);
    }
    const Parsed p = Parse(dump.Text(), 2);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 15);
    // The "Etch Time" line before the section overrides the axis, which would give 0. Block 3 has
    // no such line and keeps 3 * 30 = 90.
    EXPECT_DOUBLE_EQ(p.blocks[0].GetExperimentalVariableValueAt(0), 60.0);
    EXPECT_DOUBLE_EQ(p.blocks[0].GetExperimentalVariableValueAt(1), 300.0);
    EXPECT_DOUBLE_EQ(p.blocks[3].GetExperimentalVariableValueAt(0), 90.0);
    EXPECT_DOUBLE_EQ(p.blocks[3].GetExperimentalVariableValueAt(1), 3.0);
    // Axis values labelled X and Y replace the sample name from the container line with their
    // labels and numbers.
    EXPECT_EQ(p.blocks[1].GetSampleIdentifier(), " X Y [1.5 , 2.5]");
    std::string label;
    e_units units;
    p.blocks[4].GetCorrespondingVariable(0, label, units);
    EXPECT_EQ(label, "4 Counts");
    EXPECT_DOUBLE_EQ(Values(p.blocks[14])[0], 14.0);
}

TEST(AvantageDump, TwoAxisGrid)
{
    DumpText dump;
    // Eight energies on a grid of 4 X by 3 Y points. A section starts at 100 * X index + 10 * Y
    // index, so a value tells which point it came from.
    dump.data_axes = {"0 = 0 , 7, 1", "1 = 0 , 3, 1", "2 = 0 , 2, 1"};
    dump.space_axes = {"0 = 280 , 1 , 8 , ENERGY", "1 = 0 , 10 , 4 , X", "2 = 5 , -2 , 3 , Y"};
    dump.sections.clear();
    for (int xi = 0; xi < 4; ++xi)
        for (int yi = 0; yi < 3; ++yi) {
            std::string values;
            if (xi == 0 && yi == 1)
                values = "$AXISVALUE=* LABEL='Position' VALUE='P1'\n$AXISVALUE=* LABEL='X' VALUE= 1.5\n"
                         "$AXISVALUE=* LABEL='Y' VALUE= -2\n";
            dump.sections += Section("$DATA=*," + std::to_string(xi) + "," + std::to_string(yi), 8, 100 * xi + 10 * yi,
                                     values);
        }
    // Kind 5: one block per Y position, the X positions as variables.
    Parsed p = Parse(dump.Text(), 5);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 3);
    // Four X positions and the transmission as the fifth variable.
    ASSERT_EQ(p.blocks[1].GetNumberOfCorrespondingVariables(), 5);
    // Block 1 is Y index 1 and variable 2 is X index 2: 200 + 10 = 210. Kind 4 must find the same
    // 210 with the two indices exchanged.
    EXPECT_EQ(Values(p.blocks[1], 2)[0], 210.0);
    EXPECT_EQ(Values(p.blocks[1], 4), std::vector<double>(8, 1.0));
    double fx = 0, fy = 0;
    p.blocks[0].GetFieldOfView(fx, fy);
    // The distance between the first and last point: 3 steps of 10 in X, and 2 steps of 2 in Y
    // with the sign of the step dropped. Kind 4 swaps the two.
    EXPECT_DOUBLE_EQ(fx, 30.0);
    EXPECT_DOUBLE_EQ(fy, 4.0);
    // The point-0 section names the row; its stage positions hold only
    // until a later section of the row sets the row index again.
    EXPECT_EQ(p.blocks[1].GetSampleIdentifier(), "P1");
    std::vector<std::string> comments;
    p.blocks[1].GetCommentLines(comments);
    EXPECT_EQ(comments.front(), "P1 X Y [1.5 , -2]");
    EXPECT_DOUBLE_EQ(p.blocks[1].GetExperimentalVariableValueAt(1), 1.0);
    EXPECT_DOUBLE_EQ(p.blocks[1].GetExperimentalVariableValueAt(2), 1.0);
    EXPECT_DOUBLE_EQ(p.blocks[2].GetExperimentalVariableValueAt(1), 2.0);

    // Kind 4: one block per X position.
    p = Parse(dump.Text(), 4);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 4);
    ASSERT_EQ(p.blocks[2].GetNumberOfCorrespondingVariables(), 4);
    EXPECT_EQ(Values(p.blocks[2], 1)[0], 210.0);
    p.blocks[0].GetFieldOfView(fx, fy);
    EXPECT_DOUBLE_EQ(fx, 4.0);
    EXPECT_DOUBLE_EQ(fy, 30.0);

    // Two data axes stop the reader.
    DumpText two;
    // The fixture's default of two data axes is kept, one fewer than the grid needs.
    two.space_axes = {"0 = 280 , 1 , 8 , ENERGY"};
    EXPECT_EQ(Parse(two.Text(), 5).result, 0);
}

TEST(AvantageDump, ImageLayouts)
{
    // Two data axes: one image, a row per section.
    DumpText image;
    // A kinetic energy: the photon energy 1486.6 less 1202.6 gives the 284.0 expected as the first
    // experimental variable.
    image.properties.push_back("DS_ACPROPID_XPSIMAGE_PEAK_ENERGY=1202.6");
    image.data_axes = {"0 = 0 , 2, 2", "1 = 0 , 1, 0"};
    image.space_axes = {"0 = -64 , 0.5 , 3 , IMAGE X", "1 = 0 , 0.25 , 2 , IMAGE Y"};
    image.sections = Section("$DATA=*,0", 3, 1) + Section("$DATA=*,1", 3, 4);
    Parsed p = Parse(image.Text(), 3);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 1);
    EXPECT_EQ(Values(p.blocks[0]), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_DOUBLE_EQ(p.blocks[0].GetAbscissaStart(), -64.0);
    EXPECT_NEAR(p.blocks[0].GetExperimentalVariableValueAt(0), 284.0, 1e-9);
    double fx = 0, fy = 0;
    p.blocks[0].GetFieldOfView(fx, fy);
    // Images use the number of pixels times the step, 3 * 0.5 and 2 * 0.25, unlike the two-axis
    // grid, which uses one step fewer than its points.
    EXPECT_DOUBLE_EQ(fx, 1.5);
    EXPECT_DOUBLE_EQ(fy, 0.5);
    // An image block splits the line name and puts the orbital in the transition label, which a
    // spectrum block leaves empty.
    EXPECT_EQ(p.blocks[0].m_transition_label, "1s");
    // An image axis beyond 2024 pixels stops the reader.
    image.space_axes[0] = "0 = -64 , 0.5 , 2025 , IMAGE X";
    EXPECT_EQ(Parse(image.Text(), 3).result, 0);

    // An energy stack of 5 images, 3 x 2 pixels: a section per pixel.
    DumpText stack;
    // The sections run along energy, one for each pixel, so the reader has to turn them round into
    // one image for each energy.
    stack.data_axes = {"0 = 0 , 4, 1", "1 = 0 , 2, 1", "2 = 0 , 1, 1"};
    stack.space_axes = {"0 = 280 , 2 , 5 , ENERGY e", "1 = 0 , 1 , 3 , IMAGE X", "2 = 0 , 1 , 2 , IMAGE Y"};
    stack.sections.clear();
    for (int pixel = 0; pixel < 6; ++pixel)
        stack.sections += Section("$DATA=*," + std::to_string(pixel), 5, 10 * pixel);
    p = Parse(stack.Text(), 3);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 5);
    // Image 4 lies at 280 + 4 * 2 = 288, which is stored as 1486.6 - 288 = 1198.6.
    EXPECT_NEAR(p.blocks[4].GetExperimentalVariableValueAt(0), 1198.6, 1e-9);
    // Pixel 3 starts at 30, and image 2 takes its third value, 32.
    EXPECT_EQ(Values(p.blocks[2])[3], 32.0);

    // A position stack: rows per image, the image number noted once.
    DumpText position;
    position.data_axes = {"0 = 0 , 2, 1", "1 = 0 , 1, 1", "2 = 0 , 1, 1"};
    position.space_axes = {"0 = 0 , 1 , 2 , IMAGE X", "1 = 0 , 1 , 2 , IMAGE Y", "2 = 0 , 1 , 2 , POSITION p"};
    position.sections = Section("$DATA=*,0,0", 2, 1) + Section("$DATA=*,0,1", 2, 3) +
                        Section("$DATA=*,1,0", 2, 5, "$AXISVALUE=* LABEL='Image Number' VALUE='Image 2';\n") +
                        Section("$DATA=*,1,1", 2, 7, "$AXISVALUE=* LABEL='Image Number' VALUE='Other'\n");
    p = Parse(position.Text(), 3);
    ASSERT_EQ(p.result, 1);
    ASSERT_EQ(p.cursor, 2);
    EXPECT_EQ(Values(p.blocks[1]), (std::vector<double>{5, 6, 7, 8}));
    std::vector<std::string> comments;
    p.blocks[1].GetCommentLines(comments);
    // Quotes and the trailing semicolon are stripped, and the first image number of an image is
    // the one kept.
    EXPECT_EQ(std::count(comments.begin(), comments.end(), "Image 2"), 1);
    EXPECT_EQ(std::count(comments.begin(), comments.end(), "Other"), 0);
}

TEST(AvantageStream, Utf16MatchesIconv)
{
    std::string text = ";=dump caf\xe9 \xb5m\n$FORMAT=4\n";
    std::string utf16 = "\xff\xfe";
    // Characters up to 255 have the same number in both forms, so a zero high byte after the low
    // one makes little-endian UTF-16.
    for (char c : text) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    utf16 += "\x20\x20";  // a character above 255
    EXPECT_TRUE(CLabStream::IsUtf16(utf16));
    // The mark is dropped, and the character that does not fit in eight bits becomes "?".
    EXPECT_EQ(CLabStream::DecodeUtf16(utf16), text + "?");
    EXPECT_FALSE(CLabStream::IsUtf16(text));
}

}  // namespace

// The x-y paired data converter: abscissa scales, separators, header
// keywords, techniques and the settings that carry to the next file.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <cmath>
#include <filesystem>

namespace {

using convtest::ReadVamas;

// Runs pair files through the converter inside a temporary directory and reads the written VAMAS
// file back. The settings belong to the fixture while each conversion gets a new filter, so what
// one file's header changes there is still in force for the next file of the same test.
class PairedData : public ::testing::Test {
protected:
    // Converts `content` as the pairs entry does; the written path or "".
    std::string Convert(const std::string& name, const std::string& content, int mode = 6, int variant = 6)
    {
        // The path is a modifiable copy because a successful conversion replaces it with the name
        // of the written file.
        std::string path = dir.Write(name, content);
        CInputFilter filter(settings, ShownReporter());
        last_result = filter.ConvertPairedData(path, mode, variant);
        return last_result == CInputFilter::kConverted ? path : std::string();
    }

    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    int last_result = -1;
};

TEST_F(PairedData, BindingEnergiesGiveOneKineticBlockInEitherOrder)
{
    // Only the first file names its energy mode; the second has no header and depends on the
    // settings for it. The two hold the same four points in opposite row order.
    const std::string down = Convert("down.txt", "# Energy Mode BE\n290 10\n289.5 20\n289 30\n288.5 40\n");
    const std::string up = Convert("up.txt", "288.5 40\n289 30\n289.5 20\n290 10\n");
    ASSERT_FALSE(down.empty());
    ASSERT_FALSE(up.empty());
    // The output name is the whole input name with .vms added, so the .txt stays in it.
    EXPECT_EQ(down, dir.Path("down.txt") + ".vms");
    for (const std::string& path : {down, up}) {
        auto file = ReadVamas(path);
        ASSERT_TRUE(file) << path;
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        CVamasBlock& block = *file->GetBlock(0);
        std::vector<double> x, y;
        convtest::BlockXY(block, x, y);
        ASSERT_EQ(y.size(), 4u);
        // The highest binding energy gives the lowest kinetic one: 1486.6 - 290 = 1196.6. The row
        // at 290 therefore comes first whichever way the file runs, and its ordinate 10 leads in
        // both blocks.
        EXPECT_NEAR(x[0], 1486.6 - 290.0, 1e-9) << path;
        EXPECT_NEAR(x[1] - x[0], 0.5, 1e-9) << path;
        EXPECT_EQ(y, (std::vector<double>{10, 20, 30, 40})) << path;
        EXPECT_EQ(block.GetTechnique(), kTechniqueXPS);
        std::string species;
        block.GetSpeciesLabel(species);
        EXPECT_EQ(species, "Survey");
    }
    // The independent reader sees the same kinetic-energy block.
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv not installed";
    // The checks above use the project's own reader, so an error shared by writer and reader could
    // pass them; this one reads the file with a separate program.
    const auto oracle = convtest::ReadWithXyconv(up, "vamas");
    ASSERT_EQ(oracle.size(), 1u);
    ASSERT_GE(oracle[0].columns.size(), 2u);
    ASSERT_EQ(oracle[0].columns[1].size(), 4u);
    EXPECT_NEAR(oracle[0].columns[0][0], 1196.6, 1e-6);
    // Three steps of 0.5 above the start: 1196.6 + 1.5 = 1198.1.
    EXPECT_NEAR(oracle[0].columns[0][3], 1198.1, 1e-6);
    EXPECT_EQ(oracle[0].columns[1], (std::vector<double>{10, 20, 30, 40}));
}

TEST_F(PairedData, IncreasingScaleKeepsFileOrderAndSign)
{
    // With this setting the abscissa is taken as it stands, without subtracting it from the source
    // energy.
    settings.FilterIncreasingScale = 1;
    const std::string path = Convert("ke.txt", "10 1\n8 2\n6 3\n");
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    // Each value stays with its abscissa (the VAMAS file stores a rising scale).
    EXPECT_EQ(x, (std::vector<double>{6, 8, 10}));
    EXPECT_EQ(y, (std::vector<double>{3, 2, 1}));
}

TEST_F(PairedData, SeparatorsAndDecimalCommas)
{
    // Keeps the abscissa as written, so that the x values can be compared directly with those in
    // the text.
    settings.FilterIncreasingScale = 1;
    struct Case {
        const char* content;
        int mode;
    };
    // Every text holds the same two points, (1.5, 200) and (2.5, 300), so one pair of expected
    // vectors serves them all. The fourth also has a third column, which must not end up in either
    // vector.
    const Case cases[] = {
        {"x y\n1.5 200\n2.5 300\n", 6},
        {"x,y\n1.5,200\n2.5 , 300\n", 7},
        {"nm;A\n1,5;200\n2,5;300\n", 25},
        // Blank-separated numbers with decimal commas, as the pairs entry
        // gets them (they read as comma pairs): read with the decimal comma.
        {"x y z\n1,5 200 -0,75\n2,5 300,0 -0,74\n", 7},
        {"1,5\t200\n2,5\t300\n", 6},
    };
    for (const Case& c : cases) {
        const std::string path = Convert("sep.txt", c.content, c.mode, c.mode);
        auto file = ReadVamas(path);
        ASSERT_TRUE(file) << c.content;
        std::vector<double> x, y;
        convtest::BlockXY(*file->GetBlock(0), x, y);
        EXPECT_EQ(x, (std::vector<double>{1.5, 2.5})) << c.content;
        EXPECT_EQ(y, (std::vector<double>{200, 300})) << c.content;
    }
}

TEST_F(PairedData, HeaderKeywords)
{
    // The lines go straight to the parser of a single filter, so values build up from call to call
    // and the order of the lines matters for the block id and the comment.
    CInputFilter filter(settings, ShownReporter());
    filter.ParseHeaderKeyword("#blockid  B1");
    filter.ParseHeaderKeyword("# sampleid S1 ");
    filter.ParseHeaderKeyword("# element_detector: Fe K");
    filter.ParseHeaderKeyword("#transition 2p");
    // The capital letter makes a difference: this spelling sets the block id and replaces B1,
    // while the lower-case line before it sets the transition.
    filter.ParseHeaderKeyword("# Transition T-as-block");
    filter.ParseHeaderKeyword("# experimental variable 7.5");
    filter.ParseHeaderKeyword("# Excitation Source Mg");
    filter.ParseHeaderKeyword("# Excitation Energy in eV 1253.6");
    filter.ParseHeaderKeyword("# Dwell Time per Sweep in s 0.25");
    // The number of sweeps is cut to a whole number, not rounded: 3.9 gives 3.
    filter.ParseHeaderKeyword("# Number Of Sweeps 3.9");
    filter.ParseHeaderKeyword("# Pass Energy in eV/Retard Ratio 20");
    // Tabs count as blanks both before the # and between keyword and value, and the blank at the
    // end is dropped.
    filter.ParseHeaderKeyword("\t# Energy Mode\tKE ");
    filter.ParseHeaderKeyword("  # I0_cts: 5");  // recognised, number not read (leading blanks)
    EXPECT_EQ(filter.m_block_id, "T-as-block");
    EXPECT_EQ(filter.m_sample_id, "S1");
    EXPECT_EQ(filter.m_species, "Fe K");
    EXPECT_EQ(filter.m_transition, "2p");
    // Each kept line is appended behind its own line break, in the order parsed, so the text
    // starts with a break. The detector line shows up twice, here and as the species.
    EXPECT_EQ(filter.m_comment, "\r\nelement_detector: Fe K\r\nI0_cts: 5");
    EXPECT_DOUBLE_EQ(filter.m_exp_variable, 7.5);
    // Source label and energy go to the settings, not to the filter's own members, which is how
    // they outlast the filter.
    EXPECT_EQ(settings.FilterSourceLabel, "Mg");
    EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 1253.6);
    EXPECT_DOUBLE_EQ(filter.m_collection_time, 0.25);
    EXPECT_EQ(filter.m_num_scans, 3);
    EXPECT_DOUBLE_EQ(filter.m_pass_energy, 20.0);
    EXPECT_EQ(settings.FilterIncreasingScale, 1);
    EXPECT_EQ(filter.m_abscissa_label, "Kinetic Energy");
    // The I0_cts line above has blanks before its #, and the transmission stays at 1;
    // CommentPiecesBecomeLines has the line without them, where the number is read.
    EXPECT_DOUBLE_EQ(filter.m_transmission, 1.0);
    filter.ParseHeaderKeyword("# Energy Mode BE");
    EXPECT_EQ(settings.FilterIncreasingScale, 0);
    // This keyword has no value; its presence alone sets the technique.
    filter.ParseHeaderKeyword("# E_XRF_eV");
    EXPECT_EQ(settings.FilterTechniqueState, CInputFilter::kSynchrotron);
    // Unlike the lines that append, this one discards the comment gathered so far, so it has to
    // come after the check of the appended text.
    filter.ParseHeaderKeyword("#comment replaced");
    EXPECT_EQ(filter.m_comment, "replaced");
}

// The experimental variable of the header reaches the converted block in both spellings.
TEST_F(PairedData, ExperimentalVariableReachesTheBlock)
{
    for (const char* header : {"#experimental variable 2.5", "# experimental variable 2.5"}) {
        auto file = ReadVamas(Convert("ev.txt", std::string(header) + "\n1 1\n2 2\n"));
        ASSERT_TRUE(file) << header;
        const CVamasBlock& block = *file->GetBlock(0);
        ASSERT_EQ(block.GetNumberOfExperimentalVariableValues(), 1) << header;
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), 2.5) << header;
    }
}

TEST_F(PairedData, CommentPiecesBecomeLines)
{
    const std::string path = Convert("c.txt", "# I0_cts: 2\n# element_detector: Cu\n1 1\n2 2\n");
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    std::vector<std::string> lines;
    file->GetBlock(0)->GetCommentLines(lines);
    ASSERT_GE(lines.size(), 3u);
    // The comment starts with a line break, which leaves an empty first line in the block.
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "I0_cts: 2");
    EXPECT_EQ(lines[2], "element_detector: Cu");
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    int n = 0;
    const double* transmission = nullptr;
    // Ordinate 0 holds the counts and ordinate 1 the transmission, which here takes the 2 of the
    // I0_cts line.
    file->GetBlock(0)->GetOrdinateArray(1, n, transmission);
    ASSERT_EQ(n, 2);
    EXPECT_DOUBLE_EQ(transmission[0], 2.0);
}

TEST_F(PairedData, TechniqueStateLabelsTheBlockAndCarriesOver)
{
    // A gas-analyser file sets the state for itself and for the next file.
    std::string rga = dir.Write("rga.csv", "Residual Gas Analyzer Software\nSoftware Version, 3\n1, 5\n2, 6\n3, 7\n");
    {
        CInputFilter filter(settings, ShownReporter());
        // The filter ends with this scope, so the settings are the only thing the next conversion
        // shares with this one.
        ASSERT_EQ(filter.ConvertSniffedTextFile(rga, 0), CInputFilter::kConverted);
    }
    // Nothing in this text names a technique; the mass label and units checked below can only come
    // from the state left in the settings.
    const std::string later = Convert("later.txt", "1 5\n2 6\n");
    for (const std::string& path : {rga, later}) {
        auto file = ReadVamas(path);
        ASSERT_TRUE(file) << path;
        CVamasBlock& block = *file->GetBlock(0);
        std::string source;
        block.GetAnalysisSourceLabel(source);
        EXPECT_EQ(source, "RGA") << path;
        EXPECT_EQ(block.GetTechnique(), kTechniqueSIMS) << path;
        EXPECT_EQ(block.GetAbscissaLabel(), "Mass") << path;
        EXPECT_EQ(block.GetAbscissaUnits(), kUnitsU) << path;
    }
}

TEST_F(PairedData, IonScatteringFile)
{
    std::string path = dir.Write("iss.csv", "CSIRO-ISS\nStart Energy:  100 eV, Stop Energy: 900 eV, Sweep Time: 2 S\n"
                                            "Date: 1 May\nFilename: x.iss\n"
                                            "Ion Energy: 1000, Ion Species: He, Scattering Angle: 145\nSample A\n"
                                            "100, 3\n110, 4\n120, 5\n");
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    CVamasBlock& block = *file->GetBlock(0);
    EXPECT_EQ(block.GetTechnique(), 6);
    // The polar angle is the supplement of the scattering angle: 180 - 145 = 35 degrees.
    EXPECT_DOUBLE_EQ(block.GetSourcePolarAngle(), 35.0);
    // The ion is given by its symbol, He, and stored as its atomic number.
    EXPECT_EQ(block.GetSputteringIonAtomicNumber(), 2);
    double energy = 0.0;
    block.GetSourceEnergy(energy);
    EXPECT_DOUBLE_EQ(energy, 1000.0);
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    ASSERT_GE(lines.size(), 3u);
    // These lines are kept whole, and there is no empty line ahead of them as there is with the
    // keyword comments.
    EXPECT_EQ(lines[0], "Date: 1 May");
    EXPECT_EQ(lines[1], "Filename: x.iss");
    EXPECT_EQ(lines[2], "Sample A");
}

TEST_F(PairedData, TabulatedElectronSpectrum)
{
    std::string path = dir.Write("auger.txt", "frr sample\n1: e energy [eV]\n2: E*N(E) [arb. units]\n"
                                              "measuring time 40 s / E = 100 - 130 eV\nbeam energy    3 kV\n"
                                              "100 10\n110 20\n120 30\n130 40\n");
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    CVamasBlock& block = *file->GetBlock(0);
    EXPECT_EQ(block.GetTechnique(), kTechniqueAESDir);
    // The measuring time covers the whole spectrum: 40 s over the four points from 100 to 130 eV
    // is 10 s a point.
    EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 10.0);
    double energy = 0.0;
    block.GetSourceEnergy(energy);
    EXPECT_DOUBLE_EQ(energy, 3000.0);
    // The beam energy, 3 kV turned into 3000 eV, is also left in the settings, where a later file
    // will find it.
    EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 3000.0);
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    EXPECT_EQ(x, (std::vector<double>{100, 110, 120, 130}));
    EXPECT_EQ(y, (std::vector<double>{10, 20, 30, 40}));
}

TEST_F(PairedData, BadFilesFailAndLeaveThePath)
{
    // A case that names no text expects an empty error text, and one that names no variant runs as
    // variant 7; the rows for the measuring time and the beam energy ask for 11.
    struct Case {
        const char* name;
        std::string content;
        int expected;
        const char* says = "";
        int variant = 7;
    };
    const Case cases[] = {
        {"empty", "", CInputFilter::kNotThisFormat},
        {"no data line", "just text\nmore\n", CInputFilter::kNotConverted,
         "no line of it reads as two numbers joined by a comma"},
        {"no comma after the abscissa", "# x\n10,20\n30 40\n", CInputFilter::kNotConverted,
         "line 3, data line 2, has no comma right after its abscissa"},
        {"a data line without its ordinate", "# x\n10,20\n30,\n", CInputFilter::kNotConverted,
         "line 3, data line 2, has no ordinate that reads"},
        {"a measuring time that does not read", "1: e energy [eV]\nmeasuring time forty s\n10,20\n30,40\n",
         CInputFilter::kNotConverted, "line 2 does not read as \"measuring time <s> s / E = <eV> - <eV> eV\"", 11},
        {"a beam energy that does not read", "1: e energy [eV]\nbeam energy    high\n10,20\n30,40\n",
         CInputFilter::kNotConverted, "line 2 does not read as \"beam energy <kV> kV\"", 11},
        {"header line too long", "# x\n" + std::string(20000, 'h') + "\n1 2\n3 4\n", CInputFilter::kNotConverted,
         "line 2 is longer than 16383 characters, too long for a header line"},
        // Decimal commas on some rows only, and commas that may as well
        // separate thousands: not read as comma pairs, and not guessed.
        {"decimal commas on some rows", "1,5 2,5\n1.5 2.5\n", CInputFilter::kNotConverted,
         "line 1 (\"1,5 2,5\") holds numbers written with decimal commas, but line 2 (\"1.5 2.5\") does not: it "
         "cannot be read as columns of numbers"},
        {"commas that may separate thousands", "1,200 5,000\n1,300 6,000\n", CInputFilter::kNotConverted,
         "line 1 (\"1,200 5,000\") holds numbers whose commas may be decimal commas or separate thousands: it cannot "
         "be read as columns of numbers"},
    };
    // A beam energy line is read for Auger spectra only.
    settings.FilterTechniqueState = CInputFilter::kAuger;
    for (const Case& c : cases) {
        std::string path = dir.Write("bad.txt", c.content);
        // The converter works on the path itself, so a copy is needed to show that a failure
        // leaves it unchanged.
        const std::string before = path;
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertPairedData(path, 7, c.variant), c.expected) << c.name;
        EXPECT_EQ(filter.m_error_text, c.says) << c.name;
        EXPECT_EQ(path, before) << c.name;
        // A refused file must not leave an output behind, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(before + ".vms")) << c.name;
    }
    // Only the name is made here; no file is written under it.
    std::string missing = dir.Path("missing.txt");
    CInputFilter filter(settings, ShownReporter());
    EXPECT_EQ(filter.ConvertPairedData(missing, 6, 6), CInputFilter::kNotConverted);
}

// A data line longer than the longest header line is read whole, and so
// are the lines after it.
TEST_F(PairedData, ALongDataLineLosesNoPoints)
{
    std::string text = "1 10\n2 20\n3 30" + std::string(20000, ' ') + "\n4 40\n5 50\n";
    const std::string path = Convert("long.txt", text, 6, 6);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    EXPECT_EQ(y, (std::vector<double>{50, 40, 30, 20, 10}));  // binding energies, on a kinetic scale
}

// A last line without its line end converts, and says that its last value
// may be cut (29 cut to 2 converts as 2).
TEST_F(PairedData, AnUnendedLastLineIsSaid)
{
    // Both texts must get the same warning, since nothing in the second shows that its 2 was once
    // 29.
    for (const char* text : {"1 10\n2 20\n3 29", "1 10\n2 20\n3 2"}) {
        std::string path = dir.Write("cut.txt", text);
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertPairedData(path, 6, 6), CInputFilter::kConverted) << text;
        EXPECT_EQ(filter.m_warning_text, "line 3, the last, has no line end: the file may be cut inside its last value")
            << text;
    }
    // An ended last line, or text after the data without a line end, says nothing.
    for (const char* text : {"1 10\n2 20\n3 29\n", "1 10\n2 20\n3 29\nend"}) {
        // In the second text the line without an end is "end", which holds no value that could
        // have been cut.
        std::string path = dir.Write("whole.txt", text);
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertPairedData(path, 6, 6), CInputFilter::kConverted) << text;
        EXPECT_EQ(filter.m_warning_text, "") << text;
    }
}

TEST_F(PairedData, ASingleLineGivesOnePoint)
{
    // With one row there is no neighbour to take a step from, and the conversion must still give a
    // block.
    const std::string path = Convert("one.txt", "5 7\n");
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    EXPECT_EQ(y, (std::vector<double>{7}));
}

}  // namespace

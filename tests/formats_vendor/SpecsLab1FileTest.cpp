// SpecsLab I ".exp" and ".raw" files: keyword lines, blocks per data
// section with their etch times, species from tags, transmission from the
// parameter file or the reference VAMAS file, and bad input.
#include "formats/vendor/SpecsLab1File.h"

#include "VendorFixtures.h"
#include "formats/vendor/VendorText.h"
#include "app/QuorXPSApp.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TestPaths.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

using vendortest::Comments;

// A region with `sections` data sections of three values (k 20 30);
// `settings` follow the region line.
std::string Region(int number, const std::string& tag, int sections, const std::string& settings = "")
{
    // The settings stand after the region line because that line resets source and analyser
    // values; placed before it, some of them would be lost.
    std::string text = "region: " + std::to_string(number) + "\n" + settings;
    // An empty tag writes no tag line at all, which the reader treats differently from a line with
    // an empty tag: the first is named "Survey", the second "Region" and its number.
    if (!tag.empty())
        text += "tag: \"" + tag + "\"\n";
    text += "range: 100 200 0.5\nscans: 3\ndwell: 0.2\n";
    // The three values are spread over two lines, so the reader has to count values and not lines.
    // The first value is the section index, which tells the sections apart in the results.
    for (int k = 0; k < sections; ++k)
        text += "data: 3\n" + std::to_string(k) + " 20\n30\nenddata\n";
    return text + "endregion\n";
}

// The output name is the input name with ".vms" appended. The helper returns a value, so it cannot
// use the ASSERT macros; callers must check the returned pointer before they use it.
std::unique_ptr<CVamasFile> ConvertText(const qxtest::CTempDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir.Write(name, text);
    EXPECT_EQ(CSpecsLab1File(ShownReporter()).Convert(path), 1);
    return convtest::ReadVamas(path + ".vms");
}

// The expected identifier of a block and the value of its first experimental variable.
struct BlockSummary {
    std::string id;
    double etch;
};

void ExpectBlocks(const CVamasFile& file, const std::vector<BlockSummary>& expected)
{
    // The count is asserted first because the loop indexes the expected list by block number. A
    // failure here leaves this helper but not the calling test.
    ASSERT_EQ(file.GetNumberOfBlocks(), static_cast<int>(expected.size()));
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        EXPECT_EQ(file.GetBlock(b)->m_block_identifier, expected[static_cast<std::size_t>(b)].id) << b;
        EXPECT_DOUBLE_EQ(file.GetBlock(b)->GetExperimentalVariableValueAt(0), expected[static_cast<std::size_t>(b)].etch)
            << b;
    }
}

TEST(SpecsLab1File, RegionsSettingsAndComments)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // The header mixes "key: value" and "key = value" lines and pads the method with blanks, all
    // of which must be accepted.
    const std::string head = "#SPX header\nmethod:  xps \nfilename: run.exp\nmemo: first memo\n"
                             "xrs_emission_current = 20\nxrs_voltage = 12.5\nmeasure_date: 14 7 2003 9 45\n";
    // Text after a semicolon is dropped: the anode reads "Al mono" and the mode "FAT".
    const std::string settings = "xrs_anode = Al mono; other\nEnergyAnalyser: Phoibos\nea_mode = FAT;\n"
                                 "ea_const = 20\nea_detector_U = 1800\n";
    const auto file =
        ConvertText(dir, "run.exp", head + Region(1, "C1s", 2, settings) + Region(2, "", 2, "memo: second memo\ntag: \"\"\n"));
    ASSERT_TRUE(file);
    // Without a sputter definition the etch value is a cycle number that follows the sections of
    // region 1. Region 1 reaches 2, so both sections of region 2 get 2, although they are its
    // first and second.
    ExpectBlocks(*file, {{"C1s [R1,1]", 1}, {"C1s [R1,2]", 2}, {"Region 2 [R2,1]", 2}, {"Region 2 [R2,2]", 2}});
    EXPECT_EQ(file->GetExperiment().m_experimental_variable_labels, std::vector<std::string>{"Etch Time"});
    const CVamasBlock& c1s = *file->GetBlock(0);
    EXPECT_EQ(c1s.m_species_label, "C");
    EXPECT_EQ(c1s.m_transition_label, "1s");
    EXPECT_EQ(c1s.m_technique, kTechniqueXPS);
    EXPECT_EQ(c1s.m_analysis_source_label, "Al mono");
    // The text gives no photon energy; it follows from the anode name.
    EXPECT_DOUBLE_EQ(c1s.m_source_energy, 1486.6);
    // The strength is emission current times voltage, 20 x 12.5 = 250. Both lines stand before the
    // region line, so that line must not clear them.
    EXPECT_DOUBLE_EQ(c1s.m_source_strength, 250.0);
    EXPECT_DOUBLE_EQ(c1s.m_analyser_pass_energy, 20.0);
    EXPECT_DOUBLE_EQ(c1s.GetAbscissaStart(), 100.0);
    EXPECT_DOUBLE_EQ(c1s.GetAbscissaIncrement(), 0.5);
    EXPECT_DOUBLE_EQ(c1s.GetSignalCollectionTime(), 0.2);
    EXPECT_EQ(c1s.GetNumberOfScans(), 3);
    EXPECT_EQ(c1s.m_year, 2003);
    EXPECT_EQ(c1s.m_month, 7);
    EXPECT_EQ(c1s.m_day, 14);
    EXPECT_EQ(c1s.m_hours, 9);
    // The first value is 1, the index that Region writes into the second section.
    EXPECT_EQ(standardtest::Values(*file->GetBlock(1)), (std::vector<double>{1, 20, 30}));
    // No ea_aperture line is given, which shows as aperture -1 in the analyser line and as
    // "SingleMode" in the transmission lines.
    EXPECT_EQ(Comments(c1s), (std::vector<std::string>{
                                 "run.exp", "first memo",
                                 "Analyser Phoibos : Mode = FAT Pass Energy 20 Aperture -1 Detector = 1800",
                                 "TRF STRING1: SingleMode", "TRF STRING2: SingleMode"}));
    // The region line resets the source and analyser settings; memos add up.
    const CVamasBlock& survey = *file->GetBlock(3);
    // The tag line is present but empty, so the species falls back to the region number.
    EXPECT_EQ(survey.m_species_label, "Region 2");
    EXPECT_EQ(Comments(survey)[2], "second memo");
    EXPECT_DOUBLE_EQ(survey.m_analyser_pass_energy, 0.0);
    labtest::ExpectXyconvAgrees(dir.Path("run.exp.vms"), *file);
}

TEST(SpecsLab1File, EtchTimesBySectionOrder)
{
    // In the sputter case the time of 30 holds for sections 1 and 2 and 60 from section 3 on,
    // summed up: 30, 60, 120, 180. The unreadable entry "bad" is skipped. In a ".raw" file an
    // "original:" section becomes a block and the etch value counts from 0 within the region; in
    // an ".exp" file the same section gives no block.
    const struct {
        const char* name;
        std::string text;
        std::vector<BlockSummary> blocks;
    } cases[] = {
        {"cycles.exp", Region(1, "", 1) + Region(2, "O1s", 1) + Region(1, "", 1) + Region(2, "O1s", 1),
         {{"Survey [R1,1]", 1}, {"O1s [R2,1]", 1}, {"Survey [R1,1]", 2}, {"O1s [R2,1]", 2}}},
        {"sputter.exp", "sputter_def: 1:30, bad, 3 : 60\n" + Region(1, "Si2p", 4),
         {{"Si2p [R1,1]", 30}, {"Si2p [R1,2]", 60}, {"Si2p [R1,3]", 120}, {"Si2p [R1,4]", 180}}},
        {"run.raw", Region(1, "", 1) + "original: 2\n5 6\n" + Region(2, "", 1),
         {{"Survey [R1,1]", 0}, {"Survey [R1,2]", 1}, {"Survey [R2,1]", 0}}},
        {"original.exp", Region(1, "", 1) + "original: 2\n5 6\n" + Region(2, "", 1),
         {{"Survey [R1,1]", 1}, {"Survey [R2,1]", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        const auto file = ConvertText(dir, c.name, c.text);
        ASSERT_TRUE(file);
        ExpectBlocks(*file, c.blocks);
    }
}

TEST(SpecsLab1File, SpeciesSourcesAndTechniques)
{
    // A tag is split into element and transition just when both parts are recognised: "Cu2p3"
    // gives Cu and 2p3, while "Valence band", "Wide C1s" and "Xx1s" stay whole. The order of lines
    // matters for the electron gun: an energy of 0 read after "method: AES" becomes 5000, but read
    // before it stays 0.
    const struct {
        std::string settings;
        const char* tag;
        const char* species;
        // A single blank means that the transition label is not checked.
        const char* transition;
        int technique;
        const char* source;
        // A negative energy means that the source energy is not checked.
        double energy;
    } cases[] = {
        {"", "O1s", "O", "1s", kTechniqueXPS, "", -1.0},  // no source energy
        {"anode: Mg\n", "Cu2p3", "Cu", "2p3", kTechniqueXPS, "Mg", 1253.6},
        {"uvs_anode = HeII;\n", "Valence band", "Valence band", " ", kTechniqueXPS, "HeII", 40.8},
        {"uvs_anode = HeI;\n", "Wide C1s", "Wide C1s", " ", kTechniqueXPS, "HeI", 21.21},
        {"method: AES\neg_energy = 0\n", "Si2p", "Si", "2p", kTechniqueAESDir, "ElectronGunDummy", 5000.0},
        {"eg_energy = 0\nmethod: AES\n", "Si2p", "Si", "2p", kTechniqueAESDir, "ElectronGunDummy", 0.0},
        {"method: ISS\nig_energy = 1000\n", "He", "He", " ", 6, "Ion Gun", 1000.0},
        {"method: UPS\n", "Xx1s", "Xx1s", " ", kTechniqueUPS, "", -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings + c.tag);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        // The settings go in after the region line, so its reset does not undo them before the
        // data section is read.
        const auto file = ConvertText(dir, "one.exp", Region(1, c.tag, 1, c.settings));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        const CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.m_species_label, c.species);
        if (std::string(c.transition) != " ") {
            EXPECT_EQ(block.m_transition_label, c.transition);
        }
        EXPECT_EQ(block.m_technique, c.technique);
        EXPECT_EQ(block.m_analysis_source_label, c.source);
        if (c.energy >= 0.0) {
            EXPECT_DOUBLE_EQ(block.m_source_energy, c.energy);
        }
    }
}

// Transmission by aperture from the parameter file (type 1: E/1000 + 2),
// else from the reference curves (T = E here) at the nearest pass energy.
TEST(SpecsLab1File, TransmissionFromParametersOrReference)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    // The help path points into the temporary folder, where both transmission files of this test
    // are written too.
    app.SetHelpPath(dir.Path("QuorXPS.hlp"));
    // The section name joins the aperture name and the pass energy, so it fits region 1 below,
    // with Slit B at 20, and neither of the other two.
    dir.Write("QuorXPS.trf", "[Transmission Slit B pe20]\nfunctiontype 1 0 0 1 2\n");
    {
        CVamasExp header;
        std::vector<CVamasBlock> curves(3);
        // The curves differ so that a wrong choice shows: the one for pass energy 20 holds T = E,
        // the other two hold -1 throughout.
        const double pass[] = {10, 20, 50};
        for (int b = 0; b < 3; ++b) {
            CVamasBlock& curve = curves[static_cast<std::size_t>(b)];
            curve.SetAnalyserPassEnergy(pass[b]);
            curve.SetAbscissaStart(0.0);
            curve.SetAbscissaIncrement(10.0);
            curve.SetNumberOfCorrespondingVariables(1);
            curve.SetCorrespondingVariable(0, "T", kUnitsDimensionless);
            // With a step of 10 the 21 points reach from 0 to 200, which covers the energies 100
            // to 101 of the converted regions.
            curve.AllocateOrdinates(21);
            int n = 0;
            double* v = nullptr;
            // The pointer leads into the ordinates of the block itself, so writing through it
            // fills the curve. It is fetched after the allocation for that reason.
            curve.GetOrdinateArray(0, n, v);
            for (int i = 0; i < n; ++i)
                v[i] = b == 1 ? 10.0 * i : -1.0;
        }
        ASSERT_EQ(CVamasExp::WriteFile(dir.Path("QuorXPS_SPECSLAB_I.trf"), header, 3, curves, -1), 1);
    }
    // Apertures are counted from zero, so ea_aperture = 1 selects Slit B. Region 2 names no
    // aperture, and region 3 asks for number 5 of a list of two.
    const std::string apertures = "ea_apertures = [Slit A][Slit B]\n";
    const auto file = ConvertText(dir, "tf.exp",
                                  Region(1, "C1s", 1, apertures + "ea_const = 20\nea_aperture = 1\n") +
                                      Region(2, "C1s", 1, apertures + "ea_const = 30\n") +
                                      Region(3, "C1s", 1, apertures + "ea_const = 30\nea_aperture = 5\n"));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    // Variable 1 holds the transmission. The energies 100, 100.5 and 101 give 100 / 1000 + 2 =
    // 2.1, then 2.1005 and 2.101.
    EXPECT_EQ(standardtest::Values(*file->GetBlock(0), 1), (std::vector<double>{2.1, 2.1005, 2.101}));
    const auto HasComment = [&file](int b, const std::string& line) {
        const auto lines = Comments(*file->GetBlock(b));
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(HasComment(0, "TRF STRING1: Slit B"));
    for (int b = 1; b < 3; ++b) {
        // Pass energy 30 lies 10 from the curve at 20 and 20 from the one at 50, so the curve at
        // 20 is used. Its points are 10 apart, so the value at 100.5 has to be interpolated, hence
        // the tolerance.
        const auto values = standardtest::Values(*file->GetBlock(b), 1);
        ASSERT_EQ(values.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(values[static_cast<std::size_t>(i)], 100.0 + 0.5 * i, 1e-9);
        // The note about the substituted pass energy is the last comment line of the block.
        EXPECT_EQ(Comments(*file->GetBlock(b)).back(), "No PE match found in Transmission file: PE20 used.");
    }
    // A missing aperture gives "SingleMode", while an index beyond the list gives an empty name.
    EXPECT_TRUE(HasComment(1, "TRF STRING1: SingleMode"));
    EXPECT_TRUE(HasComment(2, "TRF STRING1: "));
}

TEST(SpecsLab1File, LineEndsAndBadInput)
{
    {
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        std::string text = Region(1, "C1s", 2);
        // With the line feeds replaced, carriage returns alone must separate the lines.
        for (char& ch : text)
            ch = ch == '\n' ? '\r' : ch;
        const auto file = ConvertText(dir, "mac.exp", text);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetNumberOfBlocks(), 2);
        // The first line ends in CR LF and the others in LF, so mixed line ends within one file
        // must be read as well.
        const auto crlf = ConvertText(dir, "dos.exp", "method: xps\r\n" + Region(1, "C1s", 1));
        ASSERT_TRUE(crlf);
        EXPECT_EQ(crlf->GetNumberOfBlocks(), 1);
    }
    // In each case the reader must refuse the file and show exactly one message that begins with
    // the file name. Line numbers count from 1, and a data section that ends early is reported at
    // its "data:" line. The count of values found stops at the first token that is not a number,
    // so "1 x" gives 1 of 2.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"indented.exp", "region: 1\n  range: 100 200 0.5\n",
         "indented.exp: line 2: the line does not read as \"range: start end step\" from its first character"},
        {"region.exp", "region: x\n", "region.exp: line 1: the line does not read as \"region: number\" from its first "
                                      "character"},
        {"count.exp", "region: 1\ndata: 0\n",
         "count.exp: line 2: the line does not read as \"data:\" and a count of 1 or more from its first character"},
        {"pass.exp", "region: 1\nea_const = fast\n", "pass.exp: line 2: the value of \"ea_const\" does not read as a "
                                                     "number"},
        {"date.exp", "measure_date: 1 2 3\n",
         "date.exp: line 1: the line does not read as \"measure_date: day month year hours minutes\" from its first "
         "character"},
        {"nodata.exp", "region: 1\n", "nodata.exp: it holds no data section (a \"data:\" line and its values)"},
        {"short.exp", "region: 1\ndata: 4\n1 2 3\n",
         "short.exp: line 2: the data section ends after 3 of its 4 values"},
        {"token.exp", "region: 1\ndata: 2\n1 x\n", "token.exp: line 2: the data section ends after 1 of its 2 values"},
        {"huge.exp", "region: 1\ndata: 2000000000\n1 2\n",
         "huge.exp: line 2: the data section ends after 2 of its 2000000000 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        const std::string path = dir.Write(c.name, c.text);
        EXPECT_EQ(CSpecsLab1File(ShownReporter()).Convert(path), 0);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
        // A refused file must not leave a partial output beside the input.
        EXPECT_FALSE(std::filesystem::exists(path + ".vms"));
    }
    // A new desktop starts with an empty message list. The one expected message belongs to the
    // file that cannot be opened, so an empty path is refused silently.
    qx::CHeadlessDesktopScope desktop;
    EXPECT_EQ(CSpecsLab1File(ShownReporter()).Convert(""), 0);
    EXPECT_EQ(CSpecsLab1File(ShownReporter()).Convert("/nonexistent/run.exp"), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"run.exp: it cannot be opened"});
}

// A line longer than 2047 characters ends the reading: the data sections
// before it are written and the person is told the rest is not; a line of
// 2047 characters is read.
TEST(SpecsLab1File, OverlongLineEndsTheReadingAndIsTold)
{
    const struct {
        const char* name;
        std::size_t length;
        int blocks;
        std::vector<std::string> messages;
    } cases[] = {
        {"long.exp", 2048, 1,
         {"long.exp: line 11 is longer than 2047 characters: the data sections before it are converted, the rest of "
          "the file is not"}},
        {"edge.exp", 2047, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        // Region 1 with a tag and one section takes ten lines, which makes the long line number
        // 11, as the message says. Region 2 follows it and is therefore the block that is lost at
        // 2048 characters and kept at 2047.
        const auto file = ConvertText(dir, c.name, Region(1, "C1s", 1) + std::string(c.length, 'x') + "\n" +
                                                       Region(2, "O1s", 1));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetNumberOfBlocks(), c.blocks);
        EXPECT_EQ(desktop->Messages(), c.messages);
    }
}

}  // namespace

namespace {

// The text fuzz target's SpecsLab seed parses in both modes.
TEST(SpecsLab1File, FuzzSeedParses)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string text = labtest::Bytes(std::string(QUORXPS_SOURCE_DIR) + "/fuzz/seeds/VendorText/specslab.exp");
    // The raw flag is passed straight to ParseFile, so one seed text can be read in both modes
    // whatever its extension. Raw mode gives one block more.
    for (const bool raw : {false, true}) {
        // A new text object for each mode makes the second parse start at the beginning of the
        // seed.
        CVendorText in;
        in.SetText(text);
        ASSERT_EQ(CSpecsLab1File(ShownReporter()).ParseFile(in, dir.Path("seed.vms"), raw), 1);
        // Both passes write the same output path, so the file has to be read back before the next
        // pass replaces it.
        const auto file = convtest::ReadVamas(dir.Path("seed.vms"));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetNumberOfBlocks(), raw ? 2 : 1);
    }
}

}  // namespace

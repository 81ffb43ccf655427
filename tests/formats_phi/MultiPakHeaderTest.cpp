// The MultiPak header keywords: what each line gives the blocks and the
// experiment, and the lines that fail a conversion.
#include "formats/phi/PHIBinaryFile.h"

#include "app/QuorXPSApp.h"
#include "elements/ElLibEntry.h"
#include "elements/ElementLib.h"
#include "formats_phi/MultiPakFixture.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

using phitest::Build;
using phitest::Entry;
using phitest::Region;

// Converts small MultiPak files made from lists of header lines and checks the blocks and the
// experiment that come out. ReadLines adds one two-point region to the given lines, writes the
// file, reads it back and returns result, header and blocks together; Comments and Has then search
// the text of a block or of the experiment. Tests that need several regions build their file
// themselves and call the reader directly. Each test creates the application object before its
// first read: the reader is not passed it, yet its flags and element library change what a
// conversion gives.
struct MultiPakHeaderResult {
    int result = 0;
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
};

// The caller's lines go in front of the region count and definition, so a technique or source line
// is already read when the region is reached. A failed conversion still returns, with result 0, so
// check result before using blocks[0]. The dwell time of 0 in the region is deliberate input for
// the collection time check, and the file name shows up in the default experiment identifier.
MultiPakHeaderResult ReadLines(const std::vector<std::string>& lines, const std::string& name = "h.spe")
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::vector<std::string> all = lines;
    all.push_back("NoSpectralReg: 1");
    all.push_back(Region("C1s", 2, -1, 290, 289, 0, 20));
    const std::string path = dir.Write(name, Build(all, {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}}));
    CPHIBinaryFile reader(ShownReporter());
    MultiPakHeaderResult r;
    r.result = reader.ReadMultiPak(path, r.header, r.blocks);
    return r;
}

std::vector<std::string> Comments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

// Compares whole lines, so leading blanks and trailing words count and a part of a line is not
// found.
bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(MultiPakHeader, LinesThatFailTheConversion)
{
    CQuorXPSApp app;
    // Each line is tried alone in a file that otherwise converts. A keyword must open its line: a
    // leading blank fails, and so does a keyword inside the text of another one. A source name
    // without an energy fails, although an energy without a name converts below. In the last line
    // the second x value is not a number, which fails the file, whereas a list that is merely too
    // short does not.
    const std::vector<std::vector<std::string>> cases = {
        {" Technique: XPS"},
        {"FileDesc: holds Technique: XPS"},
        {"XraySource: Al"},
        {"XraySource:"},
        {"AnalyserMode:"},
        {"AcqFileDate: 2024 1"},
        {"IntensityCalCoeff: 1"},
        {"NoSpatialArea: x"},
        {"TFCParameters: 1 , 2 , 2 , 1 , x , 1 , 1"},
    };
    for (const auto& lines : cases)
        EXPECT_EQ(ReadLines(lines).result, 0) << lines[0];
}

TEST(MultiPakHeader, ValuesGivenToBlocksAndExperiment)
{
    CQuorXPSApp app;
    {
        const MultiPakHeaderResult r = ReadLines({"Technique: UPS"});
        ASSERT_EQ(r.result, 1);
        EXPECT_EQ(r.blocks[0].GetTechnique(), 1);
    }
    {
        // The energy alone is enough: the label Al is derived from 1486.6.
        const MultiPakHeaderResult r = ReadLines({"XraySource: 1486.6"});
        ASSERT_EQ(r.result, 1);
        std::string label;
        r.blocks[0].GetAnalysisSourceLabel(label);
        EXPECT_EQ(label, "Al");
        double energy = 0;
        r.blocks[0].GetSourceEnergy(energy);
        EXPECT_EQ(energy, 1486.6);
    }
    {
        // The unit is applied, so 10 keV becomes 10000 eV, and an electron source gets a fixed
        // label in place of an X-ray line name.
        const MultiPakHeaderResult r = ReadLines({"Technique: AES", "EBeamEnergy: 10 keV"});
        ASSERT_EQ(r.result, 1);
        double energy = 0;
        r.blocks[0].GetSourceEnergy(energy);
        EXPECT_EQ(energy, 10000.0);
        std::string label;
        r.blocks[0].GetAnalysisSourceLabel(label);
        EXPECT_EQ(label, "ElectronGunDummy");
        // In XPS the beam energy is ignored and the default X-ray energy is used. The variable
        // still holds 10000 from the check above, so 1486.6 can only come from this call.
        const MultiPakHeaderResult x = ReadLines({"Technique: XPS", "EBeamEnergy: 10 keV"});
        x.blocks[0].GetSourceEnergy(energy);
        EXPECT_EQ(energy, 1486.6);
    }
    {
        // Stage positions are divided by 100 for the comment text, so 100 200 300 reads 1, 2, 3,
        // while the angles stay as they are. A raster of 0 by 0 leaves no comment line. The
        // acquisition path is cut down to x.pdt, which serves both the comments and the experiment
        // identifier, and the description also becomes the sample identifier.
        const MultiPakHeaderResult r = ReadLines({"StagePosition: 100 200 300 45 0", "SputterRaster: 0 0 um", "PlatenID: P7",
                                    "AcqFilename: C:\\acq\\x.pdt", "ExperimentID: B7", "FileDesc: test"});
        ASSERT_EQ(r.result, 1);
        const auto comments = Comments(r.blocks[0]);
        EXPECT_TRUE(Has(comments, "( 1 m , 2 m , 3 m ) Angle: 45 degrees , 0 degrees"));
        EXPECT_TRUE(Has(comments, "P7"));
        EXPECT_TRUE(Has(comments, "x.pdt"));
        EXPECT_FALSE(Has(comments, "SputterRaster: 0 0 um"));
        std::string id;
        r.header.GetExperimentIdentifier(id);
        EXPECT_EQ(id, "FILE:x.pdt;BATCH:B7;DESC:test;");
        EXPECT_EQ(r.blocks[0].GetSampleIdentifier(), "test");
        EXPECT_EQ(r.blocks[0].GetSignalCollectionTime(), 1.0);  // a dwell time of 0 becomes 1
    }
    {
        // With no naming lines the identifier falls back to the file's own name and folder, and
        // the sample identifier to the cycle number.
        const MultiPakHeaderResult r = ReadLines({});
        std::string id;
        r.header.GetExperimentIdentifier(id);
        EXPECT_NE(id.find(" : "), std::string::npos);  // "h.spe : <folder>"
        EXPECT_EQ(r.blocks[0].GetSampleIdentifier(), "Cycle 1");
    }
}

TEST(MultiPakHeader, FrrInXpsIsReportedOrAdjusted)
{
    CQuorXPSApp app;
    MultiPakHeaderResult r = ReadLines({"Technique: XPS", "AnalyserMode: FRR"});
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.blocks[0].GetAnalyserMode(), 1);
    std::vector<std::string> lines;
    r.header.GetCommentLines(lines);
    EXPECT_TRUE(Has(lines, "            *** WARNING: XPS data collected in FRR ***"));
    // The flag acts during a read, so it must be set before the file is converted again. The same
    // header then gives mode 0 and a different message in the experiment comment.
    app.m_phi_fix_xps_frr = true;
    r = ReadLines({"Technique: XPS", "AnalyserMode: FRR"});
    EXPECT_EQ(r.blocks[0].GetAnalyserMode(), 0);
    r.header.GetCommentLines(lines);
    EXPECT_TRUE(Has(lines, "*** XPS FRR adjusted to XPS FAT ***"));
}

TEST(MultiPakHeader, TabulatedTransmissionPointsGiveFourCoefficients)
{
    CQuorXPSApp app;
    const MultiPakHeaderResult r = ReadLines({"TFCParameters: 1 , 2 , 6 , 1 , 2 , 3 , 4 , 5 , 6 , 1 , 0.9 , 0.8 , 0.7 , 0.6 , 0.5"});
    ASSERT_EQ(r.result, 1);
    std::vector<std::string> lines;
    r.header.GetCommentLines(lines);
    const auto tf = std::find(lines.begin(), lines.end(), "TF Coefficients");
    ASSERT_NE(tf, lines.end());
    // Counted from the title line, entry 2 holds the number of coefficients and the coefficients
    // follow it. With 4 of them they fill entries 3 to 6, which puts the closing line at 7; with
    // none it would be at 3.
    EXPECT_EQ(tf[1], "3");
    EXPECT_EQ(tf[2], "4");
    EXPECT_EQ(tf[7], "End of TF Coefficients");
    EXPECT_TRUE(Has(Comments(r.blocks[0]), "LENS_MODE_NAME : 2 :"));
}

}  // namespace

namespace {

TEST(MultiPakHeader, RegionNamesPositionsAndTabulatedTransmissionWithTooFewValues)
{
    CQuorXPSApp app;
    {
        // The 14-field region form joins the two name words; the defect
        // position lines build one position text.
        const MultiPakHeaderResult r = ReadLines({"DefectPosX: 100", "DefectPosY: 200", "DefectPosZ: 300",
                                                  "DefectPosTilt: 45", "DefectPosRotation: 10"});
        ASSERT_EQ(r.result, 1);
        ASSERT_EQ(r.blocks.size(), 1u);
        // The five separate lines give the same layout and the same division by 100 as
        // StagePosition, but this text ends in PHI_AES, which the exact comparison needs.
        EXPECT_TRUE(Has(Comments(r.blocks[0]), "( 1 m , 2 m , 3 m ) Angle: 45 degrees , 10 degrees PHI_AES"));
    }
    {
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        // Built here because ReadLines can add just one region. The second definition has 14
        // fields where Region writes 13; if Cu and 2p3 were not joined, every later field would
        // shift by one and the atomic number would no longer be 29.
        const std::string path =
            dir.Write("two.spe", Build({"NoSpectralReg: 2", Region("C1s", 2, -1, 290, 289, 1, 20),
                                        "SpectralRegDef: 2 2 Cu 2p3 29 2 -1 940 939 0 0 1 20 AREA"},
                                       {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}, Entry{1, 2, 2, 1, 1, "f8", {3, 4}}}));
        CPHIBinaryFile reader(ShownReporter());
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        ASSERT_EQ(reader.ReadMultiPak(path, header, blocks), 1);
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[1].GetBlockIdentifier(), "Cu2p3 2");
        e_units units{};
        double z = 0.0;
        ASSERT_EQ(blocks[1].GetAdditionalParameter("PHI_AtomicNumber", units, z), 1);
        EXPECT_EQ(z, 29.0);
    }
    // Fewer tabulated values than announced (none at all, or fewer than the
    // x values of the three groups): no coefficients, but the comment block
    // is still written.
    for (const char* line : {"TFCParameters: 1 , 2 , 3 , 1 , 2 , 3 , 1", "TFCParameters: 1 , 2 , 3 ,",
                             "TFCParameters: 1 , 2 , 6 , 1 , 2"}) {
        SCOPED_TRACE(line);
        const MultiPakHeaderResult r = ReadLines({line});
        ASSERT_EQ(r.result, 1);
        std::vector<std::string> lines;
        r.header.GetCommentLines(lines);
        const auto tf = std::find(lines.begin(), lines.end(), "TF Coefficients");
        ASSERT_NE(tf, lines.end());
        // Makes sure the title has three lines after it before they are indexed. An empty
        // coefficient block is the title, one line, the count 0 and the closing line.
        ASSERT_LT(tf + 3, lines.end());
        EXPECT_EQ(tf[2], "0");
        EXPECT_EQ(tf[3], "End of TF Coefficients");
    }
}

TEST(MultiPakHeader, RegionNamesFromTheElementLibrary)
{
    CQuorXPSApp app;
    // Energies here are kinetic. With the 1486.6 source, 1202 means 284.6 eV binding energy, 779
    // means 707.6 and 1430 means 56.6.
    auto line = [](const std::string& element, const std::string& name, double energy, double rsf) {
        CElLibEntry e;
        e.m_element = element;
        e.m_name = name;
        e.m_energy = energy;
        e.m_rsf = rsf;
        e.m_kind = 1;
        e.m_source = "Any";
        return e;
    };
    app.GetElementLibrary()->m_entries = {line("C", "C 1s", 1202.0, 1.0), line("Fe", "Fe 2p3/2:metal", 779.0, 10.0),
                                          line("Fe", "Fe 3p", 1430.0, 2.0)};
    // The C 1s line at 284.6 eV lies outside the scanned 289 to 290 eV, so the first region can
    // only be matched by its name. Of the Fe lines, 707.6 falls within 700 to 715 and none falls
    // within 99 to 100.
    const std::vector<std::string> header = {"Technique: XPS", "XraySource: Al 1486.6", "NoSpectralReg: 3",
                                             Region("C1s", 2, -1, 290, 289, 1, 20),
                                             // no library name: the strongest Fe line of 700-715 eV binding energy
                                             Region("Xx", 2, -1, 715, 700, 1, 20, 26),
                                             Region("Zz", 2, -1, 100, 99, 1, 20, 26)};
    for (bool update : {false, true}) {
        app.m_update_phi_transition_fields = update;
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        // Region writes the same leading numbers in all three definitions, so an entry finds its
        // region by the order of the definitions: region 2 is the second one, Xx.
        const std::string path = dir.Write(
            "lib.spe", Build(header, {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}, Entry{1, 2, 2, 1, 1, "f8", {1, 2}},
                                      Entry{1, 3, 2, 1, 1, "f8", {1, 2}}}));
        CPHIBinaryFile reader(ShownReporter());
        CVamasExp h;
        std::vector<CVamasBlock> blocks;
        ASSERT_EQ(reader.ReadMultiPak(path, h, blocks), 1);
        ASSERT_EQ(blocks.size(), 3u);
        std::string species, transition;
        blocks[0].GetSpeciesLabel(species);
        blocks[0].GetTransitionLabel(transition);
        // With the flag off the library is not used: the scanned name is the whole species and the
        // transition is a single blank.
        if (!update) {
            EXPECT_EQ(blocks[0].GetBlockIdentifier(), "C1s 1");
            EXPECT_EQ(species, "C1s");
            EXPECT_EQ(transition, " ");
            EXPECT_EQ(blocks[1].GetBlockIdentifier(), "Xx 2");
            continue;
        }
        EXPECT_EQ(blocks[0].GetBlockIdentifier(), "C 1s 1");
        EXPECT_EQ(species, "C");
        EXPECT_EQ(transition, "1s");
        // The part of the library name from the colon on is dropped, so "Fe 2p3/2:metal" gives the
        // transition 2p3/2.
        EXPECT_EQ(blocks[1].GetBlockIdentifier(), "Fe 2p3/2 2");
        blocks[1].GetSpeciesLabel(species);
        blocks[1].GetTransitionLabel(transition);
        EXPECT_EQ(species, "Fe");
        EXPECT_EQ(transition, "2p3/2");
        EXPECT_EQ(blocks[2].GetBlockIdentifier(), "Zz 3");  // no line in range: the scanned name stays
    }
}

}  // namespace

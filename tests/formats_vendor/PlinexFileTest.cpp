// Plinex dataset dumps, describe files and library dumps (fixtures from
// tests/tools/make_vendor_fixtures.py; damaged inputs built here).
#include "formats/vendor/PlinexFile.h"

#include "VendorFixtures.h"
#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "settings/Settings.h"
#include "convert/ConvertDispatcher.h"
#include "fit/Component.h"
#include "formats/FormatServices.h"
#include "formats/vendor/PlinexStream.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

namespace fs = std::filesystem;
using vendortest::Column;
using vendortest::Comments;


// Between two pairs the value is linear, and outside the table the end segment is carried on: 5
// gives 0.5 and 35 gives 3.5. At 25 the end segment of flat has two equal energies, whose slope
// would divide by zero, so the result is 1.0. With one pair or none there is no segment, and the
// result is 1.0 too.
TEST(PlinexFile, InterpolatesTransmissionTables)
{
    const double e[] = {10, 20, 30}, t[] = {1, 2, 3}, flat[] = {10, 20, 20};
    const struct {
        const double* energies;
        int n;
        double at, expected;
    } cases[] = {{e, 3, 15, 1.5}, {e, 3, 5, 0.5}, {e, 3, 35, 3.5}, {e, 3, 20, 2.0}, {flat, 3, 25, 1.0},
                 {e, 1, 15, 1.0}, {e, 0, 15, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CPlinexFile::InterpolateTransmission(c.energies, t, c.n, c.at), c.expected) << c.at << " " << c.n;
}

// An "XPS Sp " in front and the part from "/" on are cut off before the name is split. A name that
// only begins like an element, such as "Ox", or that goes on after the orbital, such as "Fe 2p
// wide", becomes the species as a whole, with a single space as transition. The blank in " 1s"
// stays for a bare "C 1s" but not after the prefix.
TEST(PlinexFile, SpeciesAndTransitionFromObjectNames)
{
    const struct {
        const char* name;
        const char* species;
        const char* transition;
    } cases[] = {{"C 1s", "C", " 1s"},           {"Cl2p", "Cl", "2p"},        {"XPS Sp O 1s/2", "O", "1s"},
                 {"XPS Sp C 1s/Al", "C", "1s"},  {"XPS Sp Si", "Si", " "},    {"XPS Sp", "XPS Sp", " "},
                 {"Survey", "Survey", " "},      {"Wide scan", "Wide scan", " "}, {"Valence band", "V.B.", " "},
                 {"Ox", "Ox", " "},              {"Fe 2p wide", "Fe 2p wide", " "}};
    for (const auto& c : cases) {
        CVamasBlock block;
        CPlinexFile::SetSpeciesFromName(block, c.name);
        EXPECT_EQ(block.m_species_label, c.species) << c.name;
        EXPECT_EQ(block.m_transition_label, c.transition) << c.name;
    }
}

TEST(PlinexFile, StreamSkipsValuesAndReadsLists)
{
    CPlinexStream in;
    in.SetText("1 = 2.5 rest }\nline {x\nnext\n12 = x{1, 2;3}\n");
    std::string key;
    ASSERT_TRUE(in.Key(key));
    // The skip starts behind 2.5 and counts braces: the "}" leaves the count off balance at the
    // first line end, and the "{" of the next line evens it out, so the skip ends there and "next"
    // is the text that follows.
    EXPECT_DOUBLE_EQ(in.Number(), 2.5);
    // A "}" before any "{" keeps the skip going past its line end.
    EXPECT_TRUE(in.SkipToLineEnd());
    EXPECT_EQ(in.Text(), "next");
    ASSERT_TRUE(in.Key(key));
    std::vector<double> values;
    // The "x" before the brace is passed over, and comma, blank and semicolon all part the values.
    // Behind the list nothing is left but the line end, so the next Key returns false instead of
    // reporting a failure.
    in.List(values, 10);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(in.Key(key));
    // Carriage returns alone end the lines of such a file.
    CPlinexStream cr;
    cr.SetText("a\rb\r");
    EXPECT_EQ(cr.DetectTerminator(), '\r');
    cr.SetTerminator('\r');
    EXPECT_EQ(cr.Text(), "a");
    cr.SetText("a\r\nb\r\n");
    EXPECT_EQ(cr.DetectTerminator(), '\n');
    // A line feed that comes only after 3000 characters no longer decides the matter, and the
    // answer is the carriage return. In a file with both characters, as above, the line feed wins.
    cr.SetText(std::string(3000, 'x') + "\n");
    EXPECT_EQ(cr.DetectTerminator(), '\r');
}

// Looks for a whole comment line that is equal to the text; a line that merely contains it does
// not count.
bool HasComment(const CVamasBlock& block, const std::string& line)
{
    const auto lines = Comments(block);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(PlinexFile, DatasetSpectraPass)
{
    CScopedSettings settings;  // line shapes are read with the installed fit settings
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string input = vendortest::CopyFixture(dir, "plinex/run7.pzr");
    CPlinexFile reader(ShownReporter());
    // Starts at -1 so that the 1 below can only come from the reader. Pass 1 writes the spectra,
    // the line scan and the snapshot, leaves out the map and gives back how many maps it left out.
    int count = -1;
    ASSERT_EQ(reader.ConvertDataset(input, 1, count), 1);
    EXPECT_EQ(count, 1);  // the map
    EXPECT_EQ(reader.m_vamas_file_name, dir.Path("run7.vms"));
    auto file = convtest::ReadVamas(reader.m_vamas_file_name);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const CVamasExp& header = file->GetExperiment();
    EXPECT_EQ(header.m_experiment_identifier, "C:\\data\\run7.pzr");
    EXPECT_EQ(header.m_instrument_model_identifier, "Model 9 Instrument");
    EXPECT_EQ(header.m_operator_identifier, "Jane");
    std::vector<std::string> comments;
    header.GetCommentLines(comments);
    ASSERT_GE(comments.size(), 2u);
    EXPECT_EQ(comments[0], "Data Converted from kavrent_export ASCII file");
    EXPECT_EQ(comments[1], "Wafer 3");

    CVamasBlock& c1s = *file->GetBlock(0);
    EXPECT_EQ(c1s.m_block_identifier, "C 1s");
    EXPECT_EQ(c1s.m_species_label, "C");
    EXPECT_EQ(c1s.m_technique, kTechniqueXPS);
    EXPECT_EQ(c1s.m_analysis_source_label, "Al mono");
    EXPECT_DOUBLE_EQ(c1s.m_source_energy, 1486.6);
    EXPECT_DOUBLE_EQ(c1s.m_analyser_pass_energy, 20);
    EXPECT_EQ(c1s.m_analyser_mode, 0);
    EXPECT_EQ(c1s.GetNumberOfScans(), 3);
    EXPECT_DOUBLE_EQ(c1s.GetSignalCollectionTime(), 0.1);
    EXPECT_EQ(c1s.m_sample_identifier, "Spot A");
    EXPECT_EQ(c1s.m_year, 2024);
    EXPECT_EQ(c1s.m_hours, 10);
    const double variables[] = {0, 0, 30, 0, 1};
    for (int v = 0; v < 5; ++v)
        EXPECT_NEAR(c1s.GetExperimentalVariableValueAt(v), variables[v], 1e-9) << v;
    EXPECT_EQ(Comments(c1s), (std::vector<std::string>{"Wafer 3", "Spot A", "(1.0, 2.0, 3.0)  Angle: 30 degrees",
                                                       "Ion Gun: Beam Energy 4000, Zoom Factor 2, X Scale 1, Y Scale 0.5",
                                                       "MHSA Lens Mode: Hybrid"}));
    // Transmission from the (1190, 1)-(1210, 3) pairs at each kinetic energy;
    // shown in binding energy, the highest kinetic energy comes first.
    const auto transmission = Column(c1s, 1);
    // 21 points in steps of 0.5. The first lies at kinetic energy 1206.6 and gets 1 + 16.6 / 10 =
    // 2.66, the last at 1196.6 and gets 1.66, so a column stored in the wrong direction fails at
    // both ends.
    ASSERT_EQ(transmission.size(), 21u);
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(transmission[static_cast<std::size_t>(i)], 1.0 + (1206.6 - 0.5 * i - 1190.0) / 10.0, 1e-9) << i;
    // One region of 280..290 eV binding energy; the bad one is dropped.
    ASSERT_EQ(c1s.GetNumberOfRegions(), 1);
    const CQuantRegion& region = *c1s.GetRegion(0);
    EXPECT_EQ(region.GetName(), "C 1s");
    EXPECT_NEAR(region.GetStart(), 280.0, 1e-9);
    EXPECT_NEAR(region.GetEnd(), 290.0, 1e-9);
    EXPECT_EQ(region.GetBackgroundType(), 1);  // Linear
    EXPECT_EQ(region.GetAverageWidth(), 3);    // width 2, stored plus one
    // Components: shapes, binding-energy positions, the comp_id link turned
    // into an index with the areas' ratio; areas scaled to the region's.
    ASSERT_EQ(c1s.GetNumberOfComponents(), 3);
    const CComponent &cc = *c1s.GetComponent(0), &co = *c1s.GetComponent(1), &gl = *c1s.GetComponent(2);
    EXPECT_EQ(cc.GetLineShapeText(), "GL(0)");
    EXPECT_EQ(co.GetLineShapeText(), "GL(100)");
    EXPECT_EQ(gl.GetLineShapeText(), "GL(30)");
    EXPECT_NEAR(cc.GetPosition(), 285.0, 1e-9);
    EXPECT_NEAR(co.GetPosition(), 286.6, 1e-9);
    EXPECT_NEAR(cc.GetPositionMin(), 283.6, 1e-9);
    EXPECT_NEAR(cc.GetPositionMax(), 286.6, 1e-9);
    EXPECT_EQ(co.GetAreaLinkIndex(), 0);
    EXPECT_NEAR(co.GetAreaLinkFactor(), 0.5, 1e-9);
    // Scaled from 15 : 7.5 : 2 to the region's area, ratios kept.
    EXPECT_NEAR(co.GetArea() / cc.GetArea(), 0.5, 1e-6);
    EXPECT_NEAR(gl.GetArea() / cc.GetArea(), 2.0 / 15.0, 1e-6);
    // The ratios above would also hold for areas left unscaled. An area of more than ten times the
    // 15 of the dump shows that the scaling took place.
    EXPECT_GT(cc.GetArea(), 15.0 * 10);

    const CVamasBlock& line = *file->GetBlock(1);
    EXPECT_EQ(line.m_technique, kTechniqueAESDir);
    EXPECT_EQ(line.m_species_label, "Survey");
    EXPECT_DOUBLE_EQ(line.GetAbscissaStart(), 0.0);
    // A line scan has distance as its abscissa: it starts at 0 and its step is the length of the
    // step vector, here sides of 30 and 40, which give 50.
    EXPECT_NEAR(line.GetAbscissaIncrement(), std::hypot(1000 * 0.03, 1000 * 0.04), 1e-9);
    EXPECT_EQ(line.m_month, 1);
    EXPECT_EQ(line.m_day, 22);
    EXPECT_TRUE(HasComment(line, "Start [100,200] , End [220,360]"));
    EXPECT_NEAR(line.GetExperimentalVariableValueAt(0), 12.5, 1e-9);

    // After the unknown technique and a new position: position 1 named "second".
    const CVamasBlock& last = *file->GetBlock(2);
    EXPECT_EQ(last.m_species_label, "O");
    EXPECT_EQ(last.m_transition_label, "1s");
    EXPECT_EQ(last.m_analysis_source_label, "He II");
    EXPECT_DOUBLE_EQ(last.m_source_energy, 40.8);
    EXPECT_EQ(last.m_sample_identifier, "second");
    EXPECT_EQ(last.GetExperimentalVariableValueAt(1), 1);
    // The ion-gun settings hold until the next etch step.
    EXPECT_EQ(Comments(last), (std::vector<std::string>{"Wafer 3", "second", "5, 6",
                                                        "Ion Gun: Beam Energy 4000, Zoom Factor 2, X Scale 1, Y Scale 0.5"}));
    EXPECT_EQ(Column(last, 0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Column(last, 1), (std::vector<double>{1, 1, 1}));  // 5587 came before the data
    // xyconv reads the stored kinetic energies and values; a block shown in
    // binding energy holds them the other way round.
    if (convtest::HaveProgram("xyconv")) {
        // A second reader checks the written file independently of the project's own one. It runs
        // only where xyconv is installed; elsewhere the test passes without it.
        const auto oracle = convtest::ReadWithXyconv(reader.m_vamas_file_name, "vamas");
        ASSERT_EQ(oracle.size(), 3u);
        for (int b = 0; b < 3; ++b) {
            const CVamasBlock& block = *file->GetBlock(b);
            auto y = Column(block, 0);
            if (block.IsBindingEnergyAbscissa())
                std::reverse(y.begin(), y.end());
            ASSERT_GE(oracle[static_cast<std::size_t>(b)].columns.size(), 2u);
            EXPECT_EQ(oracle[static_cast<std::size_t>(b)].columns[1], y) << b;
            const auto& x = oracle[static_cast<std::size_t>(b)].columns[0];
            // The increment may be negative, so the lowest abscissa can be at either end of the
            // block. The minimum of both ends is compared with the minimum of the other reader's
            // column, which makes the check independent of the direction.
            const double start = block.GetAbscissaStart(), end = start + (y.size() - 1.0) * block.GetAbscissaIncrement();
            EXPECT_NEAR(*std::min_element(x.begin(), x.end()), std::min(start, end), 1e-9) << b;
        }
    }
}

// Component areas scaled so that those inside a region add up to its area.
TEST(PlinexFile, ScalesComponentAreasToRegions)
{
    CScopedSettings settings;
    // The second block stays empty. It is passed along to show that a block without regions and
    // components does no harm to the scaling.
    std::vector<CVamasBlock> blocks(2);
    CVamasBlock& block = blocks[0];
    block.SetTechnique(kTechniqueXPS);
    // The number of variables comes before the allocation, which then makes a list of 11 values
    // for the one variable; the list is filled through the pointer below.
    block.SetNumberOfCorrespondingVariables(1);
    block.AllocateOrdinates(11);
    int n = 0;
    double* values = nullptr;
    ASSERT_TRUE(block.GetOrdinateArray(0, n, values));
    // A flat 10 with one point of 60 at index 5, which is abscissa 105. The region from 101 to 109
    // takes in that point with flat background on both sides, so its area is not zero.
    for (int i = 0; i < n; ++i)
        values[i] = 10.0 + (i == 5 ? 50.0 : 0.0);
    block.SetAbscissaStart(100);
    block.SetAbscissaIncrement(1);
    block.SetSignalCollectionTime(1);
    block.SetNumberOfScans(1);
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, 101);
    region.SetParameter(CQuantRegion::PARAM_END, 109);
    ASSERT_TRUE(block.InsertRegionSlot(0));
    *block.GetRegion(0) = region;
    // 104 and 105 lie inside the region and share its area in the ratio 1 : 3, a quarter and three
    // quarters. 120 lies outside, so its 7 must stay as it is and must not enter the sum either.
    const double positions[] = {104, 105, 120}, areas[] = {1, 3, 7};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(block.InsertComponentSlot(k));
        CComponent& c = *block.GetComponent(k);
        c.SetParameter(CComponent::PARAM_POSITION, positions[k], 0.0);
        c.SetParameter(CComponent::PARAM_AREA, areas[k], 0.0);
    }
    EXPECT_TRUE(CPlinexFile::ScaleComponentAreas(blocks, 2));
    // The area is measured by the region itself, not written down here. The check that it is more
    // than 1 keeps the shares below from agreeing merely because everything is 0.
    const double area = block.GetRegion(0)->GetArea();
    EXPECT_GT(area, 1.0);
    EXPECT_NEAR(block.GetComponent(0)->GetArea(), area / 4.0, 1e-9 * area);
    EXPECT_NEAR(block.GetComponent(1)->GetArea(), 3.0 * area / 4.0, 1e-9 * area);
    EXPECT_DOUBLE_EQ(block.GetComponent(2)->GetArea(), 7.0);  // outside the region
}

// A spectrum shown in binding energy reads back with its highest kinetic
// energy first; its components are scaled to the region's area as the
// converted file measures it (a region over part of the spectrum).
TEST(PlinexFile, ScalesComponentsOfBindingEnergySpectra)
{
    CScopedSettings settings;
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string dump = "1 = XPS\n2 = SPECTRUM\n22 = 1486.6\n3 = 1190\n4 = 1\n7 = 1\n5 = Binding Energy\n12 = {";
    // Values 9 to 15 are 110 and the others 10: seven points that stand 100 above the background,
    // an area of 700. With a start of 1190 and a step of 1 they lie at 1199 to 1205, inside the
    // region from 1196.6 to 1206.6, whose ends both fall on the flat part.
    for (int i = 0; i < 30; ++i)
        dump += (i > 0 ? "," : "") + std::to_string(i > 8 && i < 16 ? 110 : 10);
    dump += "}\n75 = {\n{\nregion_name = C 1s\nstart = 1196.6\nend = 1206.6\nbg_type = B_Linear\nbg_average = 1\n}\n}\n76 = {\n";
    // Each component comes with 10 and 1.5, an area of 15. Those at 1200 and 1202 lie in the
    // region and get half of the 700 each; the one at 1250 lies outside and keeps 15.
    for (const char* position : {"1200", "1202", "1250"})
        dump += std::string("{\ncomp_name = c\n{ arg\ncurrent = ") + position + "\n}\n{\ncurrent = 10\n}\n{\ncurrent = 1.5\n}\n}\n";
    dump += "}\n";
    CPlinexFile reader(ShownReporter());
    int count = 0;
    ASSERT_EQ(reader.ConvertDataset(dir.Write("be.sal", dump), 1, count), 1);
    const auto file = convtest::ReadVamas(reader.m_vamas_file_name);
    ASSERT_TRUE(file);
    const CVamasBlock& block = *file->GetBlock(0);
    const double area = block.GetRegion(0)->GetArea();
    EXPECT_NEAR(area, 700.0, 1e-6);
    EXPECT_NEAR(block.GetComponent(0)->GetArea(), area / 2.0, 1e-6);
    EXPECT_NEAR(block.GetComponent(1)->GetArea(), area / 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(block.GetComponent(2)->GetArea(), 15.0);  // outside the region
}

TEST(PlinexFile, DatasetMapsPassAndBinning)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string input = vendortest::CopyFixture(dir, "plinex/run7.pzr");
    CPlinexFile reader(ShownReporter());
    int count = -1;
    // Pass 2 turns to the maps: the same dump gives one block with an image, under a name that
    // ends in "_map", so it does not replace the file of pass 1.
    ASSERT_EQ(reader.ConvertDataset(input, 2, count), 1);
    EXPECT_EQ(count, 4);  // every spectrum-like object, the unknown technique too
    EXPECT_EQ(reader.m_vamas_file_name, dir.Path("run7_map.vms"));
    auto file = convtest::ReadVamas(reader.m_vamas_file_name);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    const CVamasBlock& map = *file->GetBlock(0);
    EXPECT_EQ(Column(map, 0), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_NEAR(map.GetExperimentalVariableValueAt(0), 285.0, 1e-9);
    double fx = 0, fy = 0;
    map.GetFieldOfView(fx, fy);
    EXPECT_DOUBLE_EQ(fx, 500);
    EXPECT_DOUBLE_EQ(fy, 1000);
    EXPECT_EQ(file->GetExperiment().m_experiment_mode, kModeMAPSV);

    // For the larger images of mode 2 the factor follows the number of pixels, not the sides: 2048
    // x 2048 and 16384 x 256 both hold 4194304 pixels, four times 1024 x 1024, and give 4. 65536 x
    // 65536 holds 4294967296, more than a 32-bit product can take, and must still give 4096. Small
    // images give 1 in mode 2, while mode 3 already bins 256 x 256 by 2.
    const struct {
        int nx, ny, mode, e;
    } binning[] = {{2048, 2048, 2, 4}, {1024, 1024, 2, 1}, {256, 256, 2, 1}, {256, 256, 3, 2}, {16384, 256, 2, 4},
                   {65536, 65536, 2, 4096}};
    for (const auto& b : binning)
        EXPECT_EQ(CPlinexFile::ImageBinning(b.nx, b.ny, b.mode), b.e) << b.nx << "x" << b.ny;

    // Mode 3: 256 x 256 ones become 128 x 128 fours.
    std::string ones = "Object name = M\n1 = XPS\n2 = MAPPING\n12 = {1";
    // Starts at 1 because the first value is already in the text; together they make 65536 values.
    for (int i = 1; i < 256 * 256; ++i)
        ones += ",1";
    ones += "}\n25 = 256\n26 = 256\n";
    const std::string svd = dir.Write("big.svd", ones);
    // The same reader object is used again with another mode, and its file name must change with
    // each call. A ".svd" dump gets "_svd" in place of its extension, without the "_map" of pass
    // 2.
    ASSERT_EQ(reader.ConvertDataset(svd, 3, count), 1);
    EXPECT_EQ(reader.m_vamas_file_name, dir.Path("big_svd.vms"));
    file = convtest::ReadVamas(reader.m_vamas_file_name);
    ASSERT_TRUE(file);
    EXPECT_EQ(Column(*file->GetBlock(0), 0), std::vector<double>(128 * 128, 4.0));

    // Entries 25 and 26 before the data: no image, so nothing to write.
    const std::string late = dir.Write("late.mal", "1 = XPS\n2 = MAPPING\n25 = 3\n26 = 3\n12 = {1,2,3}\n");
    EXPECT_EQ(reader.ConvertDataset(late, 2, count), 0);
    // Sizes far beyond the values the list holds give no image either.
    const std::string huge = dir.Write("huge.mal", "1 = XPS\n2 = MAPPING\n12 = {1,2,3}\n25 = 1073741824\n26 = 128\n");
    // 1073741824 x 128 is 137438953472, beyond 32 bits; a product cut to 32 bits would be 0 and
    // could pass a comparison with the three values held.
    EXPECT_EQ(reader.ConvertDataset(huge, 2, count), 0);
    // A list shorter than its image fills the first pixels; the rest stay 0.
    const std::string shorter = dir.Write("short.mal", "1 = XPS\n2 = MAPPING\n12 = {1,2,3,4}\n25 = 3\n26 = 3\n");
    ASSERT_EQ(reader.ConvertDataset(shorter, 2, count), 1);
    file = convtest::ReadVamas(reader.m_vamas_file_name);
    ASSERT_TRUE(file);
    EXPECT_EQ(Column(*file->GetBlock(0), 0), (std::vector<double>{1, 2, 3, 4, 0, 0, 0, 0, 0}));
}

// The shorter side of a binned image stays at 128 pixels or more: 512 x 256
// ones binned by 4 would leave 64 rows, so they are binned by 2 instead.
TEST(PlinexFile, ImageBinningKeepsTheShorterSide)
{
    const int nx = 512, ny = 256;
    std::string text = "{1";
    for (int i = 1; i < nx * ny; ++i)
        text += ",1";
    text += "}\nrest\n";
    CPlinexStream in;
    in.SetText(text);
    std::size_t position = 0;
    long long count = 0;
    // The first of two steps: the list is counted and its place noted, but no value is stored,
    // because the image's size stands after the data in a dump. The second step goes back to that
    // place once the size is known.
    ASSERT_TRUE(CPlinexFile::LocateImageData(in, position, count));
    EXPECT_EQ(count, nx * ny);
    in.SkipToLineEnd();
    const std::size_t after = in.Tell();
    CVamasBlock block;
    // A factor of 4 is passed in, but 256 / 4 leaves 64 rows, so the reader goes down to 2, which
    // leaves 256 x 128. Each pixel is then the sum of 2 x 2 ones, which is 4.
    EXPECT_TRUE(CPlinexFile::ReadImageData(in, block, position, count, nx, ny, 4));
    EXPECT_EQ(in.Tell(), after);  // reading goes on after the size entry
    int first = 0, second = 0;
    block.GetImageDimensions(first, second);
    // Taking the larger and the smaller side checks the size without fixing which dimension the
    // block gives first.
    EXPECT_EQ(std::max(first, second), 256);
    EXPECT_EQ(std::min(first, second), 128);
    EXPECT_EQ(Column(block, 0), std::vector<double>(256 * 128, 4.0));
}

TEST(PlinexFile, OutputNamesAndCalibrationMode)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // One dump is written under four names, so the differences in the output names come from
    // extension and mode alone. ".sal" and ".mal" stay in the name, ".svd" turns into "_svd" and
    // takes no "_map" even in mode 3, and ".CAL" is replaced.
    const std::string dump = labtest::Bytes(vendortest::Fixture("plinex/run7.pzr"));
    const struct {
        const char* name;
        int mode;
        const char* output;
    } cases[] = {{"a.sal", 1, "a.sal.vms"}, {"b.mal", 2, "b.mal_map.vms"}, {"c.svd", 3, "c_svd.vms"}, {"D.CAL", 1, "D.vms"}};
    for (const auto& c : cases) {
        CPlinexFile reader(ShownReporter());
        // Calibration mode has to be set by the caller before the conversion; here the test itself
        // ties it to the extension.
        if (std::string(c.name) == "D.CAL")
            reader.SetCalibrationMode();
        int count = 0;
        ASSERT_EQ(reader.ConvertDataset(dir.Write(c.name, dump), c.mode, count), 1) << c.name;
        EXPECT_EQ(reader.m_vamas_file_name, dir.Path(c.output));
        EXPECT_TRUE(fs::exists(dir.Path(c.output))) << c.output;
    }
    auto file = convtest::ReadVamas(dir.Path("D.vms"));
    ASSERT_TRUE(file);
    const CVamasExp& header = file->GetExperiment();
    std::string label;
    e_units units{};
    ASSERT_TRUE(header.GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "Position Index");
    ASSERT_TRUE(header.GetExperimentalVariable(1, label, units));
    EXPECT_EQ(label, "Etch Time");
    // In calibration mode the dump's region is not kept, while its three components are. The same
    // dump in plain mode gives one region and three components.
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfRegions(), 0);
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfComponents(), 3);
    // Carriage-return line-feed ends read like line feeds.
    CPlinexFile crlf(ShownReporter());
    int count = 0;
    ASSERT_EQ(crlf.ConvertDataset(vendortest::CopyFixture(dir, "plinex/crlf.pzr"), 1, count), 1);
    file = convtest::ReadVamas(crlf.m_vamas_file_name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetBlock(0)->m_block_identifier, "C 1s");
    // The comment must be exactly this text: a carriage return left over from the line end would
    // show at its end.
    EXPECT_EQ(Comments(*file->GetBlock(0)).back(), "MHSA Lens Mode: Hybrid");
    // Bare carriage returns: the skip after a number stops at them too, so
    // the data entries after it and the second object are read.
    const std::string cr = "1 = XPS\r2 = SPECTRUM\r3 = 100\r12 = {1, 2}\r1 = XPS\r2 = SPECTRUM\r12 = {3, 4, 5}\r";
    ASSERT_EQ(CPlinexFile(ShownReporter()).ConvertDataset(dir.Write("cr.sal", cr), 1, count), 1);
    file = convtest::ReadVamas(dir.Path("cr.sal.vms"));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    // The second block is the one that matters: if the skip after "3 = 100" ran on past the bare
    // carriage return, the list behind it and the second object would be lost.
    EXPECT_EQ(Column(*file->GetBlock(1), 0), (std::vector<double>{3, 4, 5}));
}

// The dispatcher picks the reader by the file's extension and runs both passes for a dump. The
// path it gives back is that of the first pass when there are spectra, and that of the second when
// the dump holds nothing but maps.
TEST(PlinexFile, DispatcherRunsTheSecondPass)
{
    CScopedSettings settings;
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CConvertDispatcher dispatcher;
    std::string path = vendortest::CopyFixture(dir, "plinex/run7.pzr");
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("run7.vms"));
    EXPECT_TRUE(fs::exists(dir.Path("run7_map.vms")));
    // Maps only: the second pass's file is opened, without a message.
    path = vendortest::CopyFixture(dir, "plinex/maps.pzr");
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("maps_map.vms"));
    EXPECT_FALSE(fs::exists(dir.Path("maps.vms")));
    EXPECT_TRUE(desktop->Messages().empty());
    path = vendortest::CopyFixture(dir, "plinex/lf.des");
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("lf.vms"));
}

TEST(PlinexFile, DamagedDumps)
{
    const std::string spectrum = "1 = XPS\n2 = SPECTRUM\n12 = {1, 2}\n";
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "1 = XPS\n";
    std::string pairs = spectrum + "114 = {\n";
    for (int i = 0; i < 10000; ++i)
        pairs += "ke = " + std::to_string(i) + "\ntrans = 1\n";
    pairs += "}\n";
    // Each failure names the file, the line and what did not read there.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"letters key", spectrum + "abc = 1\n", "bad.sal: line 4: the entry \"abc\" has no number before its \"=\""},
        {"ends inside a number", spectrum + "3 = 12",
         "bad.sal: line 4: entry 3: the file ends right after a number, without a line end"},
        {"ends inside a text", spectrum + "5 = Kinetic",
         "bad.sal: line 4: entry 5: the file ends inside a value, before its line end"},
        {"named text at the end", spectrum + "Dataset Comment = x",
         "bad.sal: line 4: the entry \"Dataset Comment\": the file ends inside a value, before its line end"},
        {"empty list", "1 = XPS\n2 = SPECTRUM\n12 = {}\n", "bad.sal: line 3: entry 12: a number does not read"},
        {"list without brace", "1 = XPS\n2 = SPECTRUM\n12 = 1, 2\n", "bad.sal: line 3: entry 12: no \"{\" opens the list"},
        {"10000 blocks", many, "bad.sal: line 10000: more than 9999 objects"},
        {"10000 pairs", pairs, "bad.sal: line 4: entry 114 holds more than 9999 transmission pairs"},
        {"wrong 5587 list", spectrum + "5587 = {\n5616 = {1}\n}\n",
         "bad.sal: line 4: entry 5587 holds another entry where its energies (5615) and transmissions (5616) belong"},
        {"nothing kept", "1 = XPS\n2 = MAPPING\n", "bad.sal: it holds no spectrum, line scan or snapshot with data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        // The output of bad.sal is bad.sal.vms, so this file only shares the stem. It must keep
        // its contents, and nothing may stand under the real output name after a failure.
        const std::string output = dir.Write("bad.vms", "earlier output");
        int count = 0;
        EXPECT_EQ(CPlinexFile(ShownReporter()).ConvertDataset(dir.Write("bad.sal", c.text), 1, count), 0);
        // The whole list is compared, so a second message, such as a general one on top of the
        // precise one, would fail the case as well.
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(labtest::Bytes(dir.Path("bad.sal.vms")), "");
        EXPECT_EQ(labtest::Bytes(output), "earlier output");
    }
    // A dump that ends inside a region or component list converts the
    // objects read before it, without the unfinished list, and says where.
    for (const char* list : {"75", "76"}) {
        SCOPED_TRACE(list);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        CPlinexFile reader(ShownReporter());
        int count = 0;
        const std::string cut = spectrum + list + " = {\n{\nstart = 1\n";
        ASSERT_EQ(reader.ConvertDataset(dir.Write("cut.sal", cut), 1, count), 1);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{std::string("cut.sal: line 7: entry ") + list +
                                                                ": the file ends inside a value, before its line end; "
                                                                "the objects before it are converted"});
        const auto file = convtest::ReadVamas(reader.m_vamas_file_name);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        EXPECT_EQ(Column(*file->GetBlock(0), 0), (std::vector<double>{1, 2}));
        EXPECT_EQ(file->GetBlock(0)->GetNumberOfRegions(), 0);
        EXPECT_EQ(file->GetBlock(0)->GetNumberOfComponents(), 0);
    }
    // A dump that ends right after a list converts; so does one whose
    // skipped value runs to the end.
    for (const std::string& text : {spectrum.substr(0, spectrum.size() - 1), spectrum + "9999 = {open"}) {
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        int count = 0;
        // The first text ends with the "}" of its list: a closed list needs no line end after it,
        // whereas a number or text at the end of the file does. The second ends inside an entry
        // whose value is skipped, and the skip may run to the end.
        EXPECT_EQ(CPlinexFile(ShownReporter()).ConvertDataset(dir.Write("ok.sal", text), 1, count), 1);
    }
    // 9999 objects convert: a skipped object gives its slot back.
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::string skipped = "1 = XPS\n2 = MAPPING\n";
    // With the one before the loop this makes 10000 maps, more than the limit of 9999 objects.
    // They pass because pass 1 keeps none of them, and the one spectrum behind them still finds a
    // slot.
    for (int i = 0; i < 9999; ++i)
        skipped += "1 = XPS\n2 = MAPPING\n";
    skipped += spectrum;
    int count = 0;
    EXPECT_EQ(CPlinexFile(ShownReporter()).ConvertDataset(dir.Write("slots.sal", skipped), 1, count), 1);
    // The maps left out are counted without regard to the limit on slots.
    EXPECT_EQ(count, 10000);
    // The slot a skipped map gives back starts afresh: its regions, components
    // and comments do not reach the spectrum that takes the slot next.
    const std::string map_then_spectrum = "1 = XPS\n2 = MAPPING\n22 = 1486.6\n50 = Map lens\n"
                                          "75 = {\n{\nregion_name = M\nstart = 1190\nend = 1200\n}\n}\n"
                                          "76 = {\n{\ncomp_name = m\n{ arg\ncurrent = 1195\n}\n{\ncurrent = 10\n}\n"
                                          "{\ncurrent = 1.5\n}\n}\n}\n" +
                                          spectrum;
    CPlinexFile reader(ShownReporter());
    ASSERT_EQ(reader.ConvertDataset(dir.Write("reused.sal", map_then_spectrum), 1, count), 1);
    const auto reused = convtest::ReadVamas(reader.m_vamas_file_name);
    ASSERT_TRUE(reused);
    ASSERT_EQ(reused->GetNumberOfBlocks(), 1);
    EXPECT_EQ(reused->GetBlock(0)->GetNumberOfRegions(), 0);
    EXPECT_EQ(reused->GetBlock(0)->GetNumberOfComponents(), 0);
    std::vector<std::string> comments;
    reused->GetBlock(0)->GetCommentLines(comments);
    // Entry 50 of the map would show up as this line. The spectrum has no such entry, so finding
    // it would mean that the slot was not cleared.
    EXPECT_EQ(std::count(comments.begin(), comments.end(), "Lens Mode:Map lens"), 0);
    // Empties the list, so that the comparison below sees the message of this last conversion
    // alone.
    desktop->Clear();
    EXPECT_EQ(CPlinexFile(ShownReporter()).ConvertDataset(dir.Path("missing.sal"), 1, count), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"missing.sal: it cannot be opened"});
}

// Comment entries, source strength, units, labels and positions of a dump.
TEST(PlinexFile, DumpEntriesIntoComments)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string dump = "Dataset Comment = Lot 5\n"
                             "1 = XPS\n2 = SPECTRUM\n3 = 100\n4 = 1\n5 = Kinetic Energy\n6 = mm\n"
                             "13 = Holder 2\n39 = 2\n40 = 7.5\n50 =  Hybrid\n3049 = F_LENS_MAGNETIC\n"
                             "3282 =  Slot 3 \n3283 = Open\n3065 = 2\n3066 = 4\n3067 = 1\n3068 = 0.5\n"
                             "3070 = NEUTRALISER_ON\n3181 =free text\n3113 =Fe\n3114 =2p3/2\n12 = {1, 2, 3}\n"
                             "38 =POSITION 7\n"
                             "1 = XPS\n2 = SPECTRUM\n3070 = NEUTRALISER_OFF\n12 = {4, 5}\n"
                             "38 = NEW POSITION\n"
                             "1 = AES\n2 = SNAPSHOT\n12 = {6, 7}\n";
    // The dataset comment stands before the first object and belongs to the whole dump, so "Lot 5"
    // opens the comments of both objects checked below; "Holder 2" stays with the first.
    CPlinexFile reader(ShownReporter());
    int count = -1;
    ASSERT_EQ(reader.ConvertDataset(dir.Write("entries.pzr", dump), 1, count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(desktop->Messages().empty());
    const auto file = convtest::ReadVamas(reader.m_vamas_file_name);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const CVamasBlock& first = *file->GetBlock(0);
    // The order of the lines is checked along with their text. "F_" is taken off the lens name,
    // blanks around "Slot 3" are trimmed, and the neutraliser's numbers are not copied as they
    // stand: 2, 4, 1 and 0.5 in the dump give a line with 10, 10, 5 and 0.5. Without coordinates
    // or an angle the last line keeps its empty places.
    EXPECT_EQ(Comments(first),
              (std::vector<std::string>{"Lot 5", "Holder 2", "Lens Mode:Hybrid", "Lens Mode:LENS_MAGNETIC",
                                        "Aperture Description: Slot 3", "Iris Position Description: Open",
                                        "Neutraliser : On",
                                        "Charge Balance = 10 : Filament Current = 10 : Filament Bias = 5 : Magnet Lens Trim Coil = 0.5",
                                        "free text", "(, , )  Angle: "}));
    EXPECT_EQ(first.m_sample_identifier, "Holder 2");
    // The product of entries 39 and 40, 2 x 7.5.
    EXPECT_DOUBLE_EQ(first.m_source_strength, 15.0);
    EXPECT_EQ(first.GetAbscissaUnits(), kUnitsUm);
    EXPECT_EQ(first.GetAbscissaLabel(), "Kinetic Energy");
    EXPECT_EQ(first.m_species_label, "Fe");
    EXPECT_EQ(first.m_transition_label, "2p3/2");
    // The neutraliser settings belong to their own object; a value that
    // begins with POSITION starts no position, one after other text does.
    const CVamasBlock& second = *file->GetBlock(1);
    EXPECT_EQ(Comments(second), (std::vector<std::string>{"Lot 5", "Neutraliser : Off", "(, , )  Angle: "}));
    EXPECT_EQ(second.GetExperimentalVariableValueAt(1), 0);
    EXPECT_EQ(file->GetBlock(2)->GetExperimentalVariableValueAt(1), 1);
    EXPECT_EQ(file->GetBlock(2)->m_technique, kTechniqueAESDir);
}

// Regions and components as the dump lists them, one case per list.
TEST(PlinexFile, RegionAndComponentLists)
{
    CScopedSettings settings;
    // The closing part of a component, used in the lists below after its name. Kinetic energy
    // 1201.6 becomes a binding energy of 1486.6 - 1201.6 = 285.0, and 10 x 1.5 gives the area of
    // 15.
    const std::string comp = "{ arg\ncurrent = 1201.6\n}\n{\ncurrent = 10\n}\n{\ncurrent = 1.5\n}\n}\n";
    {
        // Average widths: 5 -> 2, 0 -> 0, -1 drops the region.
        CPlinexStream in;
        in.SetText("{\n{\nregion_name = A\nstart = 1196.6\nend = 1206.6\nbg_average = 5\n}\n"
                   "{\nregion_name = B\nbg_average = 0\n}\n{\nregion_name = C\nbg_average = -1\n}\n}\n");
        CVamasBlock block;
        CPlinexFile(ShownReporter()).ReadRegions(in, block, 1486.6);
        ASSERT_EQ(block.GetNumberOfRegions(), 2);
        // An average over 5 points is kept as 2 to each side and stored plus one, so 3. An average
        // of 0 is stored as 1 in the same way, which tells it apart from the -1 that drops a
        // region.
        EXPECT_EQ(block.GetRegion(0)->GetAverageWidth(), 3);
        EXPECT_EQ(block.GetRegion(1)->GetName(), "B");
        EXPECT_EQ(block.GetRegion(1)->GetAverageWidth(), 1);
        EXPECT_NEAR(block.GetRegion(1)->GetStart(), 280.0, 1e-9);  // the limits of the region before
        // Calibration mode reads the list and keeps no region.
        CPlinexStream again;
        again.SetText("{\n{\nregion_name = A\nstart = 1\nend = 2\n}\n}\n");
        CPlinexFile calibration(ShownReporter());
        calibration.SetCalibrationMode();
        CVamasBlock none;
        // The list is still read to its end, although nothing is kept; otherwise its lines would
        // be taken for the next entries of the dump.
        calibration.ReadRegions(again, none, 1486.6);
        EXPECT_EQ(none.GetNumberOfRegions(), 0);
        std::string key;
        EXPECT_FALSE(again.Key(key));  // read to the end
    }
    const struct {
        const char* what;
        std::string list;
        int components;
        int area_link;
    } cases[] = {
        // A comp_name without "=" stops this and every later component.
        {"bad name", "{\n{\ncomp_name = A\ncomp_id = 3\n" + comp + "{\ncomp_name B\ncomp_id = 4\n" + comp +
                         "{\ncomp_name = C\ncomp_id = 5\n" + comp + "}\n",
         1, -1},
        // A link to a comp_id the list does not hold leaves no link.
        {"unknown link", "{\n{\ncomp_name = A\ncomp_id = 3\n" + comp +
                             "{\ncomp_name = B\ncomp_id = 4\n{ arg\ncurrent = 1200\n}\n{\nconstraint_type = F_CONSTR_LINK\n"
                             "link_param = 0.5\nlink = 9\ncurrent = 5\n}\n{\ncurrent = 1\n}\n}\n}\n",
         2, -1},
        // Without the link flag a link line sets nothing.
        {"link without flag", "{\n{\ncomp_name = A\ncomp_id = 3\n" + comp +
                                  "{\ncomp_name = B\ncomp_id = 4\n{ arg\ncurrent = 1200\n}\n{\nlink_param = 0.5\n"
                                  "link = 3\ncurrent = 5\n}\n{\ncurrent = 1\n}\n}\n}\n",
         2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPlinexStream in;
        in.SetText(c.list);
        CVamasBlock block;
        CPlinexFile(ShownReporter()).ReadComponents(in, block, 1486.6);
        // An ASSERT, because the lines below take the first and the last component. In the first
        // case these are the same one: neither the component with the bad name nor the well-formed
        // C after it is kept.
        ASSERT_EQ(block.GetNumberOfComponents(), c.components);
        EXPECT_NEAR(block.GetComponent(0)->GetPosition(), 285.0, 1e-9);
        EXPECT_NEAR(block.GetComponent(0)->GetArea(), 15.0, 1e-9);
        // Asks the last component for its link. In both cases with two components that is B, whose
        // link either points to id 9, which no component has, or lacks its F_CONSTR_LINK flag; -1
        // stands for no link.
        EXPECT_EQ(block.GetComponent(c.components - 1)->GetAreaLinkIndex(), c.area_link);
    }
}

// The finished file goes through the safe writer: a folder that does not
// exist gives no file, a block that cannot be written a message and no file.
TEST(PlinexFile, WritingFailuresLeaveNoFile)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    blocks[0].SetNumberOfCorrespondingVariables(1);
    blocks[0].AllocateOrdinates(2);
    // The folder in the path does not exist, and the writer must not create it; the call returns
    // 0.
    EXPECT_EQ(CPlinexFile(ShownReporter()).WriteVamasFile(dir.Path("absent/x.vms"), header, 1, blocks), 0);
    EXPECT_FALSE(fs::exists(dir.Path("absent")));
    EXPECT_EQ(CPlinexFile(ShownReporter()).WriteVamasFile(dir.Path("ok.vms"), header, 1, blocks), 1);
    EXPECT_TRUE(desktop->Messages().empty());
    // Two variables announced, one held.
    blocks[0].m_number_of_variables = 2;
    const std::string old = dir.Write("bad.vms", "earlier");
    // The block now contradicts itself, which shows only while it is being written. The file
    // already under that name must keep its contents, so the new text may not take its place
    // before it is complete.
    EXPECT_EQ(CPlinexFile(ShownReporter()).WriteVamasFile(old, header, 1, blocks), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"File : Output format error"});
    EXPECT_EQ(labtest::Bytes(old), "earlier");
    // Through a conversion: the reason, then the conversion's own message.
    desktop->Clear();
    const std::string input = dir.Write("nowhere.sal", "1 = XPS\n2 = SPECTRUM\n12 = {1, 2}\n");
    fs::create_directory(dir.Path("nowhere.sal.vms"));  // a folder where the output should go
    int count = 0;
    EXPECT_EQ(CPlinexFile(ShownReporter()).ConvertDataset(input, 1, count), 0);
    ASSERT_FALSE(desktop->Messages().empty());
    // Only the last message is compared. The reason before it depends on how the failure arises,
    // so the test asks no more than that the conversion's own message closes the list.
    EXPECT_EQ(desktop->Messages().back(), "Failed to write VAMAS file");
}

TEST(PlinexFile, DescribeFiles)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // The three files differ in their line ends and must give the same block, so one set of
    // expected values serves them all. A line end read wrongly would show in the labels and
    // comments, which are compared exactly.
    for (const char* name : {"lf.des", "crlf.des", "cr.des"}) {
        SCOPED_TRACE(name);
        CPlinexFile reader(ShownReporter());
        ASSERT_EQ(reader.ConvertDescribe(vendortest::CopyFixture(dir, std::string("plinex/") + name)), 1);
        EXPECT_EQ(reader.m_vamas_file_name, dir.Path(std::string(name).substr(0, std::string(name).size() - 4) + ".vms"));
        auto file = convtest::ReadVamas(reader.m_vamas_file_name);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        const CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.m_block_identifier, "Obj 4");
        EXPECT_EQ(block.m_technique, kTechniqueXPS);
        EXPECT_EQ(block.m_sample_identifier, "Point 3");
        EXPECT_EQ(block.m_species_label, "C");
        EXPECT_EQ(qx::Trim(block.m_transition_label), "1s");
        EXPECT_EQ(file->GetExperiment().m_instrument_model_identifier, "Lumtra bench");
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), 30);
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), 1196.6);
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.2);
        EXPECT_EQ(block.GetNumberOfScans(), 4);
        EXPECT_DOUBLE_EQ(block.m_analyser_pass_energy, 20);
        EXPECT_EQ(block.m_analysis_source_label, "Al");
        EXPECT_EQ(Comments(block), (std::vector<std::string>{"run 12", "a comment", "Date Acquired 22/01/2024"}));
        EXPECT_EQ(Column(block, 0), (std::vector<double>{10, 11, 12, 13, 14}));
        const auto t = Column(block, 1);
        ASSERT_EQ(t.size(), 5u);
        // The data are in kinetic energy and keep their order: the factors rise from 1.66 at
        // 1196.6 to 1.86 at 1198.6, along the line through 1190 and 1.
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(t[static_cast<std::size_t>(k)], 1.0 + (1196.6 + 0.5 * k - 1190.0) / 10.0, 1e-9);
        labtest::ExpectXyconvAgrees(reader.m_vamas_file_name, *file);
    }
    const std::string good = labtest::Bytes(vendortest::Fixture("plinex/lf.des"));
    // Gives a copy of the good file with the first occurrence of a text replaced. The text must be
    // in the fixture: if it is not, find returns npos and replace throws out_of_range, so an edit
    // that no longer fits cannot go unnoticed.
    auto edit = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Source labels by energy, the position-index setting, the section's place.
    {
        CScopedSettings settings;
        // This setting adds the "[0]" to the sample names expected below; the scope keeps the
        // change from reaching later tests.
        settings.m_pzr_include_position_index = true;
        // The source label goes by closeness to a known energy: 1488.5 is 1.9 from 1486.6 and
        // still gives Al, 1488.7 is 2.1 away and gives "?". The last case closes the transmission
        // section before its first pair, so the pairs that follow count for nothing and the factor
        // is 1.0.
        const struct {
            std::string text;
            const char* source;
            const char* sample;
            double first_transmission;
        } cases[] = {{edit("1486.6 eV", "1488.5"), "Al", "Point 3[0]", 1.66},
                     {edit("1486.6 eV", "1488.7"), "?", "Point 3[0]", 1.66},
                     {edit("1486.6 eV", "21.2 eV"), "He I", "Point 3[0]", 1.66},
                     {edit("Transmission Function = {", "Transmission Function = {\n}\n# ordinate values = 5\nx = {"),
                      "Al", "Point 3[0]", 1.0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.source);
            CPlinexFile reader(ShownReporter());
            // The extension in capitals is recognised and replaced as well, and the stem keeps its
            // case.
            ASSERT_EQ(reader.ConvertDescribe(dir.Write("SAMPLE.DES", c.text)), 1);
            EXPECT_EQ(reader.m_vamas_file_name, dir.Path("SAMPLE.vms"));
            auto file = convtest::ReadVamas(reader.m_vamas_file_name);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->GetBlock(0)->m_analysis_source_label, c.source);
            EXPECT_EQ(file->GetBlock(0)->m_sample_identifier, c.sample);
            EXPECT_NEAR(Column(*file->GetBlock(0), 1).front(), c.first_transmission, 1e-9);
        }
    }
    // 10000 pairs, one more than a section may hold; the case below puts them where the section's
    // first energy stood.
    std::string pairs;
    for (int i = 0; i < 10000; ++i)
        pairs += "ke = " + std::to_string(i) + "\ntrans = 1\n";
    // Each failure names the file, the line and what was wrong there.
    const auto DataEnd = [](int line, int points) {
        return "bad.des: line " + std::to_string(line) + ": the data end after " + std::to_string(points) +
               " of the 5 points (energy and intensity) that the \"# ordinate values\" count of line 14 gives";
    };
    // A count that does not read or is larger than the file can hold is reported at its own line,
    // 14. A count of 0 is reported only at the data line, since a later count may replace it: the
    // last one holds. Cutting just the final line end already loses a point, because a number that
    // touches the end of the file is not counted.
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } bad[] = {
        {"no data line", good.substr(0, good.find("Kinetic Energy Intensity")),
         "bad.des: line 27: the file ends before its \"Kinetic Energy Intensity\" line"},
        {"last number cut", good.substr(0, good.size() - 1), DataEnd(33, 4)},
        {"too few points", edit("1198.6 14\n", ""), DataEnd(33, 4)},
        {"count does not read", edit("# ordinate values = 5", "# ordinate values = five"),
         "bad.des: line 14: the \"# ordinate values\" count \"five\" is not a whole number"},
        // A block without points makes no VAMAS file.
        {"no points", edit("# ordinate values = 5", "# ordinate values = 0"),
         "bad.des: line 27: the data have no points: the last \"# ordinate values\" count, on line 14, is 0"},
        {"count beyond the file", edit("# ordinate values = 5", "# ordinate values = 2000000000"),
         "bad.des: line 14: the \"# ordinate values\" count 2000000000 is more points than the rest of the file holds"},
        {"10000 pairs", edit("  ke = 1190", pairs),
         "bad.des: line 15: the transmission-function section holds more than 9999 pairs"},
        {"brace line of its own", edit("Transmission Function = {", "Transmission Function\n{"),
         "bad.des: line 15: the transmission-function section that starts here has no end"},
        {"data before the count", "Kinetic Energy Intensity\nx\n1 2\n",
         "bad.des: line 1: the data come before any \"# ordinate values\" count"},
        // A second count of 0 leaves no points to fill (this once wrote through a null array).
        {"a count, then a count of 0",
         "Object name = C 1s\nTechnique = XPS\n# ordinate values = 5\n# ordinate values = 0\n"
         "Kinetic Energy Intensity\n1 10\n2 20\n3 30\n4 40\n5 50\n",
         "bad.des: line 5: the data have no points: the last \"# ordinate values\" count, on line 4, is 0"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // A new scope for each case, so the list holds the messages of that case only.
        qx::CHeadlessDesktopScope quiet;
        EXPECT_EQ(CPlinexFile(ShownReporter()).ConvertDescribe(dir.Write("bad.des", c.text)), 0);
        EXPECT_EQ(quiet->Messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(fs::exists(dir.Path("bad.vms")));
    }
    // A file that cannot be opened, and an output that cannot be opened (a
    // folder stands at its name), fail with their messages.
    qx::CHeadlessDesktopScope quiet;
    CPlinexFile reader(ShownReporter());
    EXPECT_EQ(reader.ConvertDescribe(dir.Path("missing.des")), 0);
    // The output name stays empty when the input does not open, so no name is left that a caller
    // could take for a result.
    EXPECT_EQ(reader.m_vamas_file_name, "");
    fs::create_directory(dir.Path("taken.vms"));
    EXPECT_EQ(reader.ConvertDescribe(dir.Write("taken.des", good)), 0);
    EXPECT_EQ(quiet->Messages(),
              (std::vector<std::string>{"missing.des: it cannot be opened", "Failed to write VAMAS file"}));
}

TEST(PlinexFile, LibraryExport)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    const std::string output = dir.Path("QuorPZR.lib");
    // Returns 1 although one object is reported: an entry with an unknown source is left out with
    // a message, and the export goes on. After the "0" of the first line each entry takes ten
    // lines, and numbers are written with six significant digits, hence 1.23457e+06.
    ASSERT_EQ(CPlinexFile(ShownReporter()).ExportLibrary(vendortest::Fixture("plinex/library.txt"), output), 1);
    // The SIMS line, the line after a written one without its own technique
    // and the unknown source are not written; the group without "}" is.
    EXPECT_EQ(labtest::Bytes(output), "0\n"
                                      "C\n1s\nC 1s\n1\nBE\n284.8\n1\nGL(30)\n1.23457e+06\nAl\n"
                                      "O\nKLL\nO KLL\n2\nKE\n1486.69\n1\nGL(30)\n0.5\nAny\n"
                                      "N\n1s\nN 1s\n2\nBE\n1486.69\n1\nGL(30)\n0.5\nHe II\n");
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Error in Object 247"});

    // A dump without entries is no failure; the library then holds its first line alone.
    EXPECT_EQ(CPlinexFile(ShownReporter()).ExportLibrary(dir.Write("empty.txt", ""), dir.Path("empty.lib")), 1);
    EXPECT_EQ(labtest::Bytes(dir.Path("empty.lib")), "0\n");
    // Failures name the dump and the line; the library file holds the
    // entries read before the failure.
    const std::string first = "1 = XPS\n37 = C 1s\n242 = 1\n251 = 284.8\n241 = 0.5\n3080 = F_REFER_TO_XRAY_AL\n247 = {\n"
                              "3113 = C\n3114 = 1s\n}\n";
    const std::string first_lines = "C\n1s\nC 1s\n1\nBE\n284.8\n1\nGL(30)\n0.5\nAl\n";
    const struct {
        const char* name;
        std::string text;
        const char* message;
        std::string library;
    } bad[] = {{"letters key", "x = 1\n", "bad.txt: line 1: the entry \"x\" has no number before its \"=\"", "0\n"},
               {"no closing line end", first + "1 = XPS\n247 = {\n3113 = O\n3114 = 1s\n}",
                "bad.txt: line 15: the file ends inside a value, before its line end", "0\n" + first_lines},
               {"number", first + "241 = abc\n", "bad.txt: line 11: a number does not read", "0\n" + first_lines}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        qx::CHeadlessDesktopScope quiet;
        // Unlike a dataset's output, an existing library does not survive a failure: "old" is
        // replaced by the first line and the entries read so far, even though the call returns 0.
        const std::string lib = dir.Write("old.lib", "old");
        EXPECT_EQ(CPlinexFile(ShownReporter()).ExportLibrary(dir.Write("bad.txt", c.text), lib), 0);
        EXPECT_EQ(quiet->Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(labtest::Bytes(lib), c.library);
    }
    // The element library loads the export through the format services.
    qx::RegisterFormatServices();
    // The app reaches the Plinex reader through the registered services, so the registration has
    // to come before the first load.
    CQuorXPSApp app;
    ASSERT_EQ(app.LoadElementLibrary(vendortest::Fixture("plinex/library.txt"), CQuorXPSApp::kLibPZR, ShownReporter()),
              1);
    EXPECT_EQ(app.LoadElementLibrary(dir.Path("missing.txt"), CQuorXPSApp::kLibPZR, ShownReporter()), 0);
    {
        // A dump cut before its last closing line loads the entries before it.
        qx::CHeadlessDesktopScope quiet;
        // The same text makes ExportLibrary return 0 above, yet loading it succeeds: the entries
        // written before the failure are enough, and the unfinished O 1s is not among them.
        ASSERT_EQ(app.LoadElementLibrary(dir.Write("cut.txt", first + "1 = XPS\n247 = {\n3113 = O\n3114 = 1s\n}"),
                                         CQuorXPSApp::kLibPZR, ShownReporter()),
                  1);
        ASSERT_EQ(app.GetElementLibrary()->m_entries.size(), 1u);
        EXPECT_EQ(app.GetElementLibrary()->m_entries[0].m_name, "C 1s");
    }
    // A dump that cannot be opened writes no library and says so.
    qx::CHeadlessDesktopScope quiet;
    EXPECT_EQ(CPlinexFile(ShownReporter()).ExportLibrary(dir.Path("gone.txt"), dir.Path("gone.lib")), 0);
    EXPECT_FALSE(fs::exists(dir.Path("gone.lib")));
    EXPECT_EQ(quiet->Messages(), std::vector<std::string>{"gone.txt: it cannot be opened"});
    // A library that cannot be written says so.
    quiet->Clear();
    fs::create_directory(dir.Path("taken.lib"));
    EXPECT_EQ(
        CPlinexFile(ShownReporter()).ExportLibrary(vendortest::Fixture("plinex/library.txt"), dir.Path("taken.lib")),
        0);
    // A folder stands at the output's name, so the library cannot be opened for writing. The last
    // message alone is compared, as others may come before it.
    EXPECT_EQ(quiet->Messages().back(), "Failed to write library file");
}

// The text fuzz target's Plinex seeds read without a fault.
TEST(PlinexFile, FuzzSeeds)
{
    qx::CHeadlessDesktopScope desktop;
    int files = 0;
    // Takes whatever files the folder holds, so a new seed is covered without a change here. The
    // order of a directory_iterator is not specified, so which seed meets which mode can differ
    // between systems.
    for (const auto& entry : fs::directory_iterator(fs::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "VendorText")) {
        CPlinexStream in;
        ASSERT_TRUE(in.Open(entry.path().string()));
        int count = 0;
        // ReadDatasetDump is called directly and throws for a damaged dump, where ConvertDataset
        // would turn the failure into a message. A Failure is therefore a proper outcome for a
        // seed; an exception of another type still fails the test.
        try {
            // The mode runs through 1, 2 and 3 from file to file, so spectra, maps and binned maps
            // are all tried once there are three seeds.
            CPlinexFile(ShownReporter()).ReadDatasetDump(in, "", 1 + files % 3, count);
        } catch (const CPlinexStream::Failure&) {
        }
        ++files;
    }
    // Without this an empty folder would let the test pass with nothing read.
    EXPECT_GT(files, 0);
}

}  // namespace

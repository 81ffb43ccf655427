// IGOR text-wave sets: a parameter file and its wave file converted into one
// VAMAS block per wave, read back by our reader and by xyconv.
#include "formats/standard/NistSTDFiles.h"

#include "../../fuzz/StandardFormatsFuzzOne.h"
#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "convert/ConvertDispatcher.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

namespace fs = std::filesystem;
using standardtest::Values;

// One "WAVES/D" section of the parameter file. Its values run across the spectra: value w belongs
// to wave w of the wave file.
struct Section {
    std::string wave;  // the "WAVES" line behind "WAVES/D" (blank or tab, name)
    std::vector<double> values;
};

// Builds the parameter file's text, one BEGIN to END list per section with one value on each line.
// Nothing is checked, so tests can also pass in sections that do not fit the wave file.
std::string ParameterFile(const std::vector<Section>& sections)
{
    std::string text = "IGOR\n";
    for (const Section& s : sections) {
        text += "WAVES/D" + s.wave + "\nBEGIN\n";
        for (double v : s.values)
            text += "\t" + qx::Format("%g", v) + "\n";
        text += "END\nX SetScale x 0,0, \"\", " + s.wave + "\n";
    }
    return text;
}

// `waves` columns of `points` rows: wave w, point r holds 1000 * w + r. The
// line behind "END" looks like an energy line but is never read as one.
std::string WaveFile(const std::vector<std::string>& names, int points, const std::vector<std::string>& scales)
{
    std::string text = "IGOR\nWAVES/D";
    for (const std::string& name : names)
        text += " " + name;
    text += "\nBEGIN\n";
    // Each row holds one point of every wave, so the waves are the columns. With three waves, row
    // 2 is " 2 1002 2002".
    for (int r = 0; r < points; ++r) {
        for (std::size_t w = 0; w < names.size(); ++w)
            text += qx::Format(" %d", static_cast<int>(1000 * w) + r);
        text += "\n";
    }
    text += "END\nX SetScale/I x 999, 999, \"eV\", skipped\n";
    for (const std::string& scale : scales)
        text += scale + "\n";
    return text;
}

// (binding energy, count) pairs of a block read back, in energy order: our
// reader keeps a binding-energy scan as kinetic energies below `photon`.
std::vector<std::pair<double, double>> BindingPairs(CVamasBlock& block, double photon)
{
    // BlockXY gives kinetic energies, and subtracting them from photon turns them back. With
    // photon 600 a stored 320 becomes 280. A photon of 0 just flips the sign.
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    std::vector<std::pair<double, double>> pairs;
    for (std::size_t i = 0; i < x.size(); ++i)
        pairs.emplace_back(photon - x[i], y[i]);
    // The subtraction reverses the order of the energies, so sorting makes index r the r-th point
    // counted from the lowest binding energy.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

const std::vector<std::string> kNames = {"C1s_1", "C1s_2", "C1s_3"};
// The three lines differ on purpose in their blanks: after the comma, none after the first comma,
// and doubled, before the comma and at the line's end. All must read alike.
const std::vector<std::string> kScales = {"X SetScale/I x 280, 295, \"eV\", C1s_1",
                                          "X SetScale/I x 281,296, \"eV\", C1s_2",
                                          "X  SetScale/I x 282 , 297.5, \"eV\", C1s_3  "};
// The 0 in the first list stands for a missing photon energy. The second name has a capital and a
// blank before its underscore, and must still come out as "temp".
const std::vector<Section> kSections = {{"\tenergy_1", {600, 0, 650}}, {" Temp _1", {300, 310, 320}}};

// Gives every test its own settings, headless desktop and temporary folder.
class IgorText : public ::testing::Test {
protected:
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(IgorText, ReadsOneBlockPerWave)
{
    // ReadIgorSet takes both texts directly, so this test checks the parsing without any files or
    // name lookup.
    CNistSTDFiles reader(ShownReporter());
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    ASSERT_EQ(reader.ReadIgorSet(ParameterFile(kSections), WaveFile(kNames, 100, kScales), header, blocks),
              CNistSTDFiles::kFileEnded);
    ASSERT_EQ(blocks.size(), 3u);
    // Each parameter section becomes one experimental variable, in file order, its label in lower
    // case and without the underscore and number.
    ASSERT_EQ(header.GetNumberOfExperimentalVariables(), 2);
    const char* const variables[] = {"energy", "temp"};
    for (int i = 0; i < 2; ++i) {
        std::string label;
        // Starts as eV, so the dimensionless result below must have come from the call.
        e_units units = kUnitsEV;
        ASSERT_TRUE(header.GetExperimentalVariable(i, label, units));
        EXPECT_EQ(label, variables[i]);
        EXPECT_EQ(units, kUnitsDimensionless);
    }
    const double starts[] = {280, 281, 282};
    const double ends[] = {295, 296, 297.5};
    // A spectrum without its photon energy keeps the previous one.
    const double energies[] = {600, 600, 650};
    for (int w = 0; w < 3; ++w) {
        const CVamasBlock& block = blocks[static_cast<std::size_t>(w)];
        SCOPED_TRACE(w);
        // The wave's name keeps the blank before it.
        EXPECT_EQ(block.GetBlockIdentifier(), " " + kNames[static_cast<std::size_t>(w)]);
        std::string text;
        block.GetSpeciesLabel(text);
        // The species is the part of the wave's name before the underscore, again with its leading
        // blank.
        EXPECT_EQ(text, " C1s");
        block.GetTransitionLabel(text);
        EXPECT_EQ(text, " ");
        block.GetAnalysisSourceLabel(text);
        // Set because the parameters include an "energy" section.
        EXPECT_EQ(text, "Sync");
        double energy = 0.0;
        block.GetSourceEnergy(energy);
        EXPECT_DOUBLE_EQ(energy, energies[w]);
        ASSERT_EQ(block.GetNumberOfExperimentalVariableValues(), 2);
        // The variable keeps the value as written, so the second wave holds 0 here although its
        // source energy was filled in as 600.
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), kSections[0].values[static_cast<std::size_t>(w)]);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(1), kSections[1].values[static_cast<std::size_t>(w)]);
        EXPECT_EQ(block.GetAbscissaLabel(), "Binding Energy");
        EXPECT_EQ(block.GetAbscissaUnits(), kUnitsEV);
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), starts[w]);
        // 100 points span 99 steps, so the first wave's increment is 15 / 99, about 0.1515, and
        // the third's 15.5 / 99.
        EXPECT_DOUBLE_EQ(block.GetAbscissaIncrement(), (ends[w] - starts[w]) / 99.0);
        const std::vector<double> values = Values(block);
        ASSERT_EQ(values.size(), 100u);
        for (int r = 0; r < 100; ++r)
            ASSERT_EQ(values[static_cast<std::size_t>(r)], 1000 * w + r) << r;
    }
}

TEST_F(IgorText, WrittenSetReadsBack)
{
    dir.Write("run5.itx", WaveFile(kNames, 100, kScales));
    // The parameter file is the one selected; the converter finds run5.itx beside it from the
    // shared name.
    std::string path = dir.Write("run5_allx.dat", ParameterFile(kSections));
    // A return of 1 means converted, and path then names the VAMAS file that was written.
    ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertIgorText(path), 1);
    EXPECT_EQ(path, dir.Path("run5.vms"));
    const auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    std::string label;
    e_units units = kUnitsEV;
    ASSERT_TRUE(file->GetExperiment().GetExperimentalVariable(1, label, units));
    EXPECT_EQ(label, "temp");
    const double starts[] = {280, 281, 282};
    const double ends[] = {295, 296, 297.5};
    const double energies[] = {600, 600, 650};
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(w);
        CVamasBlock& block = *file->GetBlock(w);
        std::string source;
        block.GetAnalysisSourceLabel(source);
        EXPECT_EQ(source, "Sync");
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(1), kSections[1].values[static_cast<std::size_t>(w)]);
        // The second wave needs the filled-in 600 here. With the 0 of its section the energies
        // would be off by 600.
        const auto pairs = BindingPairs(block, energies[w]);
        ASSERT_EQ(pairs.size(), 100u);
        for (int r = 0; r < 100; ++r) {
            // Energies are compared with a tolerance because they went through the written file
            // and a subtraction; the counts are whole numbers and must match exactly.
            EXPECT_NEAR(pairs[static_cast<std::size_t>(r)].first, starts[w] + r * (ends[w] - starts[w]) / 99.0, 1e-6);
            EXPECT_EQ(pairs[static_cast<std::size_t>(r)].second, 1000 * w + r);
        }
    }

    // Comes after the checks with our own reader, so those still run on a machine without xyconv.
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv missing";
    const auto oracle = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(oracle.size(), 3u);
    for (std::size_t w = 0; w < 3; ++w) {
        ASSERT_EQ(oracle[w].columns.size(), 2u);
        ASSERT_EQ(oracle[w].columns[0].size(), 100u);
        // xyconv returns the abscissa as stored, so these are binding energies already and need no
        // photon energy.
        EXPECT_NEAR(oracle[w].columns[0].front(), starts[w], 1e-9);
        // The last point lies 99 increments from the start, which multiplies any rounding of the
        // increment, hence the wider tolerance.
        EXPECT_NEAR(oracle[w].columns[0].back(), ends[w], 1e-6);
        for (std::size_t r = 0; r < 100; ++r)
            ASSERT_EQ(oracle[w].columns[1][r], static_cast<double>(1000 * w + r)) << r;
    }
}

TEST_F(IgorText, WaveFileAndOutputFollowTheParameterFileName)
{
    struct Case {
        const char* parameters;
        const char* waves;  // as written; found whatever its case
        const char* output;
    };
    // The output takes its name from the parameter file with the ending "_allx" and any extension
    // removed: "Scan_ALLX.DAT" gives "Scan.vms", though the wave file is "scan.ITX". Only the last
    // "_allx" goes, so "a_allx_b_allx" keeps its first one.
    const Case cases[] = {
        {"run5_allx.dat", "run5.itx", "run5.vms"},
        {"run5_allx", "run5", "run5.vms"},
        {"Scan_ALLX.DAT", "scan.ITX", "Scan.vms"},
        {"a_allx_b_allx", "a_allx_b", "a_allx_b.vms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        qxtest::CTempDir folder;
        // Three points from 530 to 532 give a step of 1, so the expected pairs are exact.
        folder.Write(c.waves, WaveFile({"O1s_7"}, 3, {"X SetScale/I x 530, 532, \"eV\", O1s_7"}));
        std::string path = folder.Write(c.parameters, ParameterFile({{" temp_9", {5}}}));
        ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertIgorText(path), 1);
        EXPECT_EQ(path, folder.Path(c.output));
        const auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        CVamasBlock& block = *file->GetBlock(0);
        // With source energy 0 the reader holds 530 as -530, and a photon of 0 turns it back.
        EXPECT_EQ(BindingPairs(block, 0.0), (std::vector<std::pair<double, double>>{{530, 0}, {531, 1}, {532, 2}}));
        // Without an "energy" section: source energy 0, no "Sync" label.
        double energy = -1.0;
        // energy was set to -1 beforehand, so a 0 afterwards shows that the call stored it.
        block.GetSourceEnergy(energy);
        EXPECT_EQ(energy, 0.0);
        std::string source;
        block.GetAnalysisSourceLabel(source);
        EXPECT_NE(source, "Sync");
        EXPECT_EQ(block.GetNumberOfExperimentalVariableValues(), 1);
    }
}

TEST_F(IgorText, BadSetsFailAndWriteNothing)
{
    const std::string good_waves = WaveFile(kNames, 4, kScales);
    const std::string good_parameters = ParameterFile(kSections);
    // One section with 2000 values, which asks for 2000 spectra while the wave file has three
    // waves.
    std::string too_many = "IGOR\nWAVES/D energy_1\nBEGIN\n";
    for (int i = 0; i < 2000; ++i)
        too_many += "1\n";
    too_many += "END\n";
    struct Case {
        const char* what;
        std::string parameters;
        std::string waves;
        const char* why;  // the box's reason; none where the set fails silently
    };
    // Most sets break one thing in an otherwise good pair. Cutting the parameters before "320"
    // leaves "temp" with two values where the first section has three. Cutting the waves four
    // characters before "END" drops "003" and the line break, so the last row stops inside its
    // third number.
    const Case cases[] = {
        {"no IGOR line", "IGR\nWAVES/D a_1\nBEGIN\n1\nEND\n", good_waves, nullptr},
        {"no BEGIN on line 3", "IGOR\nWAVES/D a_1\n\nBEGIN\n1\nEND\n", good_waves, nullptr},
        {"no values", "IGOR\nWAVES/D a_1\nBEGIN\nEND\n", good_waves, nullptr},
        {"2000 spectra", too_many, good_waves, nullptr},
        {"a section with fewer values", good_parameters.substr(0, good_parameters.rfind("320")), good_waves,
         "its section 2 (temp) holds fewer than 3 values"},
        {"one point per wave", good_parameters, WaveFile(kNames, 1, kScales), nullptr},
        {"energy lines missing", good_parameters, WaveFile(kNames, 4, {kScales[0], kScales[1]}), nullptr},
        {"energy line without its last energy", good_parameters,
         WaveFile(kNames, 4, {kScales[0], kScales[1], "X SetScale/I x 282, \"eV\", C1s_3"}), nullptr},
        {"another command", good_parameters, WaveFile(kNames, 4, {kScales[0], kScales[1], "X Beep"}), nullptr},
        {"wave file truncated in its data", good_parameters, good_waves.substr(0, good_waves.find("END") - 4),
         "its wave file has no \"END\" line (and the line after it) behind its data"},
        {"empty wave file", good_parameters, "", "its wave file has no \"BEGIN\" line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qxtest::CTempDir folder;
        // A new desktop for each case, so that Messages holds only the boxes of this conversion.
        qx::CHeadlessDesktopScope scope;
        folder.Write("s.itx", c.waves);
        std::string path = folder.Write("s_allx.dat", c.parameters);
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertIgorText(path), 0);
        EXPECT_FALSE(fs::exists(folder.Path("s.vms")));
        const std::vector<std::string> messages = (*scope).Messages();
        // Either exactly one box with this text or none at all; a silent failure is still reported
        // by the return value 0.
        if (c.why)
            EXPECT_EQ(messages,
                      std::vector<std::string>{std::string("s_allx.dat: ") + c.why + ", so no VAMAS file was written"});
        else
            EXPECT_TRUE(messages.empty());
        // The same bytes, parameters followed by waves, also go through the fuzz entry point,
        // which must return true for malformed sets too.
        EXPECT_TRUE(fuzzone::RunStandardFormats(reinterpret_cast<const std::uint8_t*>((c.parameters + c.waves).data()),
                                                c.parameters.size() + c.waves.size()));
    }
    // Without its wave file the set is not converted.
    std::string path = dir.Write("lone_allx.dat", good_parameters);
    EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertIgorText(path), 0);
    EXPECT_FALSE(fs::exists(dir.Path("lone.vms")));
}

TEST_F(IgorText, TheDispatcherRunsTheConverter)
{
    CConvertDispatcher dispatcher;
    EXPECT_TRUE(convtest::BuiltReader("CNistSTDFiles::ConvertIgorText"));
    // Neither file has an extension, so the dispatcher must pick this converter without one.
    dir.Write("run5", WaveFile(kNames, 4, kScales));
    std::string path = dir.Write("run5_allx", ParameterFile(kSections));
    // As with a direct call, path is replaced by that of the output, which the next lines rely on.
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("run5.vms"));
    const auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumberOfBlocks(), 3);
}

}  // namespace

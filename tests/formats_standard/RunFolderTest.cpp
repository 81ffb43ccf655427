// Run folders selected through .jal, .jmg and .jeg files, on the fixtures
// of tests/tools/make_run_folder_fixtures.py and on parameter texts built
// here, read back by our reader.
#include "formats/standard/BinaryFile.h"

#include "../convert/ConvertFixtures.h"
#include "convert/ConvertDispatcher.h"
#include "BlockValues.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using standardtest::Values;

const fs::path kRunFolderFixtures = fs::path(QUORXPS_SOURCE_DIR) / "tests/formats_standard/data/runs";

// Packs each int into four bytes, most significant first, the form in which the tests hand count
// data to the reader: 258 becomes 00 00 01 02. The cast to unsigned keeps the shift well defined
// for a negative value.
std::string Counts(const std::vector<int>& values)
{
    std::string bytes;
    for (int v : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((static_cast<unsigned>(v) >> shift) & 0xff);
    return bytes;
}

std::vector<std::string> RunFolderComments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

class RunFolders : public ::testing::Test {
protected:
    // Works on a copy in the temporary folder because the converter writes its .vms files beside
    // the selected file. The selection is pick.jeg under a new name, so a test varies the name and
    // extension alone. Call it once per test: fs::copy without an overwrite option throws when it
    // meets a file that is already there.
    std::string CopyRuns(const std::string& selected)
    {
        fs::copy(kRunFolderFixtures, dir.Path("runs"), fs::copy_options::recursive);
        fs::rename(dir.Path("runs/pick.jeg"), dir.Path("runs/" + selected));
        return dir.Path("runs/" + selected);
    }
    // Builds the expected name of the depth-profile file: the full path of the run folder p1 with
    // its slashes dropped, placed in runs. A temporary folder /tmp/q would give
    // /tmp/q/runs/tmpqrunsp1.vms.
    std::string ProfileName() const
    {
        std::string name;
        for (char c : dir.Path("runs/p1/"))
            if (c != '/')
                name += c;
        return dir.Path("runs/" + name + ".vms");
    }
    // ASSERT_ macros need a function returning void, so a missing file is only recorded here with
    // EXPECT_ and the null pointer is handed back. Callers have to check it before use.
    std::unique_ptr<CVamasFile> Read(const std::string& path)
    {
        auto file = convtest::ReadVamas(path);
        EXPECT_NE(file, nullptr) << path;
        return file;
    }
    // Reads a parameter text and counts held in memory.
    int ReadText(const std::string& parameters, const std::string& data, std::vector<CVamasBlock>& blocks,
                 double& primary, const std::string* etch = nullptr)
    {
        return CBinaryFile::ReadApParameters(ShownReporter(), parameters,
                                             reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                             etch ? reinterpret_cast<const unsigned char*>(etch->data()) : nullptr,
                                             etch ? etch->size() : 0, blocks, primary);
    }
    std::vector<std::string> Messages() { return (*desktop).Messages(); }

    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(RunFolders, ElectronGunSelectionConvertsSpectraAndDepthProfiles)
{
    std::string path = CopyRuns("pick.jeg");
    // Taken before the conversion, because ConvertApFolders rewrites path to name the
    // depth-profile file.
    const std::string spectra = path + ".vms";
    ASSERT_EQ(CBinaryFile(ShownReporter()).ConvertApFolders(path), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(path, ProfileName());

    auto file = Read(spectra);
    ASSERT_TRUE(file);
    std::string label;
    e_units units{};
    file->GetExperiment().GetExperimentalVariable(0, label, units);
    EXPECT_EQ(label, "Etch Time");
    EXPECT_EQ(units, kUnitsSecond);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const struct {
        const char* name;
        double start, step, time;
        int scans;
        std::vector<double> values;
    } expected[] = {
        {"C 1s", 270, 0.5, 0.1, 2, {1, 2, 3}},
        {"Region 2", 520, 1, 0.2, 1, {10, 20}},
        {"Region 3", 100, 0.25, 0.05, 3, {100, 101, 102, 103}},
    };
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.GetBlockIdentifier(), expected[b].name);
        EXPECT_EQ(convtest::Species(block), expected[b].name);
        EXPECT_EQ(block.GetSampleIdentifier(), "");
        EXPECT_EQ(block.GetTechnique(), kTechniqueAESDir);
        EXPECT_EQ(convtest::SourceLabel(block), "electron gun");
        double energy = 0.0;
        block.GetSourceEnergy(energy);
        // The primary energy of the last spectra folder read, for every block.
        EXPECT_EQ(energy, 5000.0);
        EXPECT_EQ(block.GetAbscissaLabel(), "Kinetic Energy");
        EXPECT_EQ(block.GetAbscissaStart(), expected[b].start);
        EXPECT_EQ(block.GetAbscissaIncrement(), expected[b].step);
        // 0.1, 0.2 and 0.05 have no exact binary form, so the time is compared within a few units
        // in the last place. The starts and steps used here are exact and compared as such.
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), expected[b].time);
        EXPECT_EQ(block.GetNumberOfScans(), expected[b].scans);
        EXPECT_EQ(Values(block), expected[b].values);
    }
    double pass = 0.0;
    file->GetBlock(0)->GetAnalyserPassEnergy(pass);
    EXPECT_EQ(pass, 50.0);
    EXPECT_EQ(RunFolderComments(*file->GetBlock(0)), (std::vector<std::string>{"first line second line"}));

    auto profile = Read(ProfileName());
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->GetNumberOfBlocks(), 6);
    const double etch[] = {0, 10, 30};
    // The six blocks run through two regions at each of three etch times, the region changing
    // fastest. Block 3 is therefore O (3 is odd) at etch[3 / 2] = etch[1] = 10, with the values
    // 1030 and 1031.
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const CVamasBlock& block = *profile->GetBlock(k);
        EXPECT_EQ(block.GetBlockIdentifier(), k % 2 == 0 ? "Si" : "O");
        EXPECT_EQ(block.GetSampleIdentifier(), dir.Path("runs/p1/"));
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), etch[k / 2]);
        double energy = 0.0;
        block.GetSourceEnergy(energy);
        EXPECT_EQ(energy, 10000.0);
        EXPECT_EQ(Values(block), (std::vector<double>{1000.0 + 10 * k, 1000.0 + 10 * k + 1}));
    }
}

TEST_F(RunFolders, ExtensionChoosesTheSourceAndAnExistingProfileIsKept)
{
    std::string path = CopyRuns("pick.JMG");
    ASSERT_EQ(CBinaryFile(ShownReporter()).ConvertApFolders(path), 1);
    // path now names the depth profile, so the spectra file is spelled out from the folder. The
    // upper-case extension is accepted and kept in the output's name.
    auto file = Read(dir.Path("runs/pick.JMG.vms"));
    ASSERT_TRUE(file);
    EXPECT_EQ(convtest::SourceLabel(*file->GetBlock(0)), "Mg");
    EXPECT_EQ(file->GetBlock(0)->GetTechnique(), kTechniqueXPS);

    // Again: the spectra file is replaced, the depth-profile file kept.
    std::string again = dir.Path("runs/pick.JMG");
    // The result is still 1 and the path still names the kept profile, although no depth-profile
    // file is created. The message list is not cleared between the two conversions, so its single
    // warning also shows that the first one reported nothing.
    ASSERT_EQ(CBinaryFile(ShownReporter()).ConvertApFolders(again), 1);
    EXPECT_EQ(again, ProfileName());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"WARNING\n0 VAMAS Files Created from 1 Directories"}));
}

TEST_F(RunFolders, FoldersWithoutRunsWriteNothing)
{
    // para and data lie beside the selection itself and not in a subfolder, so they do not count
    // as a run.
    fs::create_directories(dir.Path("flat"));
    dir.Write("flat/para", "$AP_DATATYPE 3\n");
    dir.Write("flat/data", Counts({1}));
    std::string path = dir.Write("flat/x.jal", "");
    EXPECT_EQ(CBinaryFile(ShownReporter()).ConvertApFolders(path), 0);
    // Subfolders that hold no run, or runs that give no block: nothing to
    // open, so no success.
    fs::create_directories(dir.Path("empty/sub"));
    path = dir.Write("empty/x.jal", "");
    EXPECT_EQ(CBinaryFile(ShownReporter()).ConvertApFolders(path), 0);
    EXPECT_EQ(path, dir.Path("empty/x.jal"));
    EXPECT_FALSE(fs::exists(dir.Path("empty/x.jal.vms")));
    fs::create_directories(dir.Path("blank/run"));
    dir.Write("blank/run/para", "$AP_DATATYPE 5\n");
    dir.Write("blank/run/data", Counts({1}));
    path = dir.Write("blank/x.jal", "");
    EXPECT_EQ(CBinaryFile(ShownReporter()).ConvertApFolders(path), 0);
    EXPECT_EQ(path, dir.Path("blank/x.jal"));
    EXPECT_FALSE(fs::exists(dir.Path("blank/x.jal.vms")));
    EXPECT_TRUE(Messages().empty());
    // Through the dispatcher the reason follows the selected file's name.
    CConvertDispatcher dispatcher;
    path = dir.Write("flat/x.jal", "selection");
    EXPECT_EQ(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).reason,
              "x.jal: its folder holds no run folder, so no VAMAS file was written");
    // The two reasons keep two failures apart: flat has no subfolder at all, while blank has a run
    // folder whose data type 5 yields no block.
    path = dir.Write("blank/x.jal", "selection");
    EXPECT_EQ(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).reason,
              "x.jal: no run folder of its folder gives a spectrum (a \"data\" or \"data.peak\" file read through its "
              "\"para\" file), so no VAMAS file was written");
}

TEST_F(RunFolders, ParameterTextEdges)
{
    // One complete region of nine keyword lines. It has no final line feed, because the cases
    // below depend on whether one follows.
    const std::string group =
        "$AP_SPC_ROI_EXEMOD 1\n$AP_SPC_ROI_NAME 1 Au 4f\n$AP_SPC_ROI_START 1 80\n$AP_SPC_ROI_STOP 1 90\n"
        "$AP_SPC_ROI_STEP 1 0.5\n$AP_SPC_ROI_POINTS 1 2\n$AP_SPC_ROI_DWELL 1 100\n$AP_SPC_ROI_SWEEPS 1 1\n"
        "$AP_SPC_ROI_ACQRSF 1 1";
    // blocks is checked for failing cases too, since the reader can return 0 and still leave
    // blocks behind. An empty first skips the comparison of values.
    struct Case {
        const char* name;
        std::string text;
        std::string data;
        int result;
        int blocks;
        std::vector<double> first;
    };
    // The block count follows the declared regions, not the ones read: NOFEXE 2 with a single
    // group gives 2 blocks. There a final line feed leaves one more, empty line where a keyword is
    // awaited, so the result is 0; without it the text simply ends. 101 cycles of 100 regions make
    // 10100 blocks, above the limit of 10000. Three declared points with one value are padded to
    // 7, 0, 0, while 2000000000 are cut to the two values held.
    const Case cases[] = {
        {"no data type: no block", "$AP_SPC_WPOINTS 2\n$AP_SPC_WSWEEPS 1\n", Counts({1, 2}), 1, 0, {}},
        {"data type 5: no block", "$AP_DATATYPE 5\n$AP_SPC_WPOINTS 2\n$AP_SPC_WSWEEPS 1\n", Counts({1, 2}), 1, 0, {}},
        {"one spectrum, data short: zeros", "$AP_DATATYPE 3\n$AP_SPC_WPOINTS 3\n$AP_SPC_WSWEEPS 1\n", Counts({7}), 1, 1,
         {7, 0, 0}},
        {"region list", "$AP_DATATYPE 4\n$AP_SPC_ROI_NOFEXE 1\n" + group, Counts({5, 6}), 1, 1, {5, 6}},
        {"region list ending in a line feed fails", "$AP_DATATYPE 4\n$AP_SPC_ROI_NOFEXE 2\n" + group + "\n",
         Counts({5, 6}), 0, 2, {5, 6}},
        {"region list ending without one stops quietly", "$AP_DATATYPE 4\n$AP_SPC_ROI_NOFEXE 2\n" + group,
         Counts({5, 6}), 1, 2, {5, 6}},
        {"a region line without its keyword fails", "$AP_DATATYPE 4\n$AP_SPC_ROI_NOFEXE 1\n$AP_SPC_ROI_EXEMOD 1\nx\n",
         "", 0, 1, {}},
        {"region count 0 is ignored", "$AP_DATATYPE 4\n$AP_SPC_ROI_NOFEXE 0\n", "", 1, 0, {}},
        {"region count above 10000 is ignored", "$AP_DATATYPE 4\n$AP_SPC_ROI_NOFEXE 10001\n", "", 1, 0, {}},
        {"depth profile beyond 10000 blocks is ignored",
         "$AP_DATATYPE 6\n$AP_DEP_CYCLES 101\n$AP_DEP_ROI_NOFEXE 100\n", "", 1, 0, {}},
        {"points far beyond the data file keep the values it holds",
         "$AP_DATATYPE 3\n$AP_SPC_WPOINTS 2000000000\n$AP_SPC_WSWEEPS 1\n", Counts({1, 2}), 1, 1, {1, 2}},
        {"a keyword inside a line is recognised but not read",
         "$AP_DATATYPE 3\nx $AP_SPC_WPOINTS 5\n$AP_SPC_WPOINTS 1\n$AP_SPC_WSWEEPS 1\n", Counts({9}), 1, 1, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CVamasBlock> blocks;
        // Starts at a value the reader has to overwrite, so the check for 0.0 proves that primary
        // is set even when the reading fails.
        double primary = -1.0;
        EXPECT_EQ(ReadText(c.text, c.data, blocks, primary), c.result);
        EXPECT_EQ(primary, 0.0);
        ASSERT_EQ(static_cast<int>(blocks.size()), c.blocks);
        if (!c.first.empty()) {
            EXPECT_EQ(Values(blocks[0]), c.first);
        }
    }
    // The block cut to the values held says so.
    EXPECT_EQ(Messages(), std::vector<std::string>{"block Region 1 declares 2000000000 points, but the data file holds "
                                                   "only 2 more values: the block keeps those"});
}

TEST_F(RunFolders, RegionNamesAndDates)
{
    // The 13-digit date must not stop the reading: each case still expects the result 1.
    const std::string head = "$AP_ACQDATE 2021070809101\n$AP_DATATYPE 4\n$AP_SPC_ROI_NOFEXE 1\n$AP_SPC_ROI_EXEMOD 1\n";
    const std::string tail = "\n$AP_SPC_ROI_START 1 1\n$AP_SPC_ROI_STOP 1 2\n$AP_SPC_ROI_STEP 1 1\n"
                             "$AP_SPC_ROI_POINTS 1 1\n$AP_SPC_ROI_DWELL 1 1\n$AP_SPC_ROI_SWEEPS 1 1\n"
                             "$AP_SPC_ROI_ACQRSF 1 1";
    // Inner blanks belong to the name, so Fe 2p 3/2 is kept whole. 2p alone is replaced by the
    // default Region 1, and a line without a name gives the region number, 1, as the name. With
    // blanks before the keyword the line is passed over without failing, which again leaves the
    // default.
    const std::pair<std::string, std::string> cases[] = {
        {"$AP_SPC_ROI_NAME 1 Fe 2p 3/2", "Fe 2p 3/2"},
        {"$AP_SPC_ROI_NAME 1 2p", "Region 1"},
        {"$AP_SPC_ROI_NAME 1", "1"},
        {"  $AP_SPC_ROI_NAME 1 Cu", "Region 1"},
    };
    for (const auto& [line, name] : cases) {
        SCOPED_TRACE(line);
        std::vector<CVamasBlock> blocks;
        double primary = 0.0;
        ASSERT_EQ(ReadText(head + line + tail, Counts({4}), blocks, primary), 1);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].GetBlockIdentifier(), name);
    }
}

}  // namespace

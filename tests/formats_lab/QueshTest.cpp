// Quesh files: numbered files of a folder, ".rwf" files, options, SIMS
// spectra and depth profiles.
#include "formats/lab/QueshFile.h"

#include "LabFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One record: eight or seven header numbers, a name, `n` values from v0.
std::string Record(const std::string& name, int n, double v0, const std::string& tail = " 20 1486.6")
{
    std::string t = "280 0 0.5 2 0.1 " + std::to_string(n) + tail + "\n" + name + "\n";
    for (int i = 0; i < n; ++i)
        t += std::to_string(v0 + i) + (i % 3 == 2 ? "\n" : " ");
    return t.back() == '\n' ? t : t + "\n";
}

class Quesh : public ::testing::Test {
protected:
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
};

TEST_F(Quesh, NumberedFilesOfAFolder)
{
    dir.Write("run.qsh", "not read\n");
    dir.Write("run.10", "third\n" + Record("N 1s", 4, 30));
    dir.Write("run.2", "second\n" + Record("O 1s", 4, 20) + Record("C 1s", 5, 25, " 20"));
    dir.Write("RUN.1", "first\n" + Record("Fe 2p", 4, 10));
    dir.Write("notes.txt", "x\n");
    std::string path = dir.Path("run.qsh") + " -anode he ii";
    CQueshFile reader(ShownReporter());
    ASSERT_EQ(reader.Convert(path, CQueshFile::kXPS), 1);
    EXPECT_EQ(path, dir.Path("run.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    const char* species[] = {"Fe 2p", "O 1s", "C 1s", "N 1s"};
    const double sets[] = {1, 2, 2, 3};
    const char* labels[] = {"Al", "Al", "He II", "Al"};
    for (int b = 0; b < 4; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.m_species_label, species[b]);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), sets[b]);
        EXPECT_EQ(block.m_analysis_source_label, labels[b]);
    }
    EXPECT_EQ(file->GetBlock(2)->GetBlockIdentifier(), "run.2");
    EXPECT_DOUBLE_EQ(file->GetBlock(2)->m_source_energy, 40.8);

    // A numbered path keeps its extension; a ".rwf" file is read alone.
    path = dir.Path("run.1") + " -energy ke";
    ASSERT_EQ(CQueshFile(ShownReporter()).Convert(path, CQueshFile::kXPS), 1);
    EXPECT_EQ(path, dir.Path("run.1.vms"));
    file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    labtest::ExpectXyconvAgrees(path, *file);
    path = dir.Write("one.rwf", "desc\n" + Record("Si 2p", 6, 1));
    ASSERT_EQ(CQueshFile(ShownReporter()).Convert(path, CQueshFile::kXPS), 1);
    EXPECT_EQ(path, dir.Path("one.rwf.vms"));
}

TEST_F(Quesh, BadFilesWriteNothingAndSayWhereAndWhy)
{
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"blank line after the last record", "d\n" + Record("A", 3, 1) + "\n",
         "line 5: the record's header line holds fewer than seven numbers"},
        {"header of five numbers", "d\n1 2 3 4 5\nname\n1 2\n", "line 2: the record's header line holds fewer than seven numbers"},
        {"too many points", "d\n280 0 1 1 1 20001 20\nname\n1\n", "line 3: the record gives 20001 points, where it holds 0 to 20000"},
        {"more values than the file holds", "d\n280 0 1 1 1 900 20\nname\n1 2\n", "line 3: the file ends inside its values"},
        {"a value that is not a number", "d\n280 0 1 1 1 3 20\nname\n1 x 3\n", "line 4: a value is not a number"},
        {"the last value ends the file", "d\n280 0 1 1 1 3 20\nname\n1 2 3", "line 4: the file ends inside its values"},
        {"only a description", "d\n", "it holds no region record"},
        // A line too long ends nothing quietly: the records after it are not lost unseen.
        {"header line too long", "d\n" + Record("A", 3, 1) + std::string(2100, '1') + "\nB\n1\n",
         "line 5: the line is longer than 2047 characters"},
        {"name line too long", "d\n" + Record("A", 3, 1) + "280 0 1 1 1 1 20\n" + std::string(2100, 'n') + "\n1\n",
         "line 6: the line is longer than 2047 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("bad.rwf", c.text);
        EXPECT_EQ(CQueshFile(ShownReporter()).Convert(path, CQueshFile::kXPS), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.rwf.vms")));
        EXPECT_EQ(desktop->Messages().back(), std::string("bad.rwf: ") + c.why + ", so no VAMAS file was written");
    }
}

// Every value of the last record read: the record is kept when the file
// ends after a blank without its line feed, in each kind of record.
TEST_F(Quesh, LastRecordWithoutItsLineFeedIsKept)
{
    const struct {
        const char* name;
        std::string text;
        int technique;
    } cases[] = {
        {"spectrum", "d\n" + Record("A", 3, 1) + "280 0 1 1 1 2 20\nB\n7 8 ", CQueshFile::kXPS},
        {"SIMS spectrum", "d\n280 0 1 1 1 3 1\nA\n1 2 3\n280 0 1 1 1 2 1\nB\n7 8\t", CQueshFile::kSIMS},
        {"depth profile", "d\n28 0 0 1 1 90003 0\nA\n1 2 3\n28 0 0 1 1 90002 0\nB\n7 8 ", CQueshFile::kSIMS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("end.rwf", c.text);
        ASSERT_EQ(CQueshFile(ShownReporter()).Convert(path, c.technique), 1);
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 2);
        const int counts = file->GetBlock(1)->GetNumberOfCorrespondingVariables() > 1 ? 1 : 0;
        // Binding energies are read back in the opposite order.
        std::vector<double> values = labtest::Values(*file->GetBlock(1), counts);
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, (std::vector<double>{7, 8}));
        EXPECT_TRUE(desktop->Messages().empty());
    }
}

// At most 399 records become blocks; records past them are said to be
// left out, from the file where the cut falls.
TEST_F(Quesh, RecordsPastTheBlocksAreSaidToBeLeftOut)
{
    const auto records = [](int n) {
        std::string t = "d\n";
        for (int i = 0; i < n; ++i)
            t += Record("R", 1, i);
        return t;
    };
    std::filesystem::create_directories(dir.Path("full"));
    std::filesystem::create_directories(dir.Path("next"));
    dir.Write("full/a.1", records(399));
    dir.Write("next/a.1", records(399));
    dir.Write("next/a.2", records(1));
    const struct {
        std::string path;
        std::vector<std::string> messages;
    } cases[] = {
        {dir.Write("fits.rwf", records(399)), {}},
        {dir.Path("full/a.qsh"), {}},
        {dir.Write("over.rwf", records(400)),
         {"over.rwf: only the first 399 region records were converted, as a file holds at most 399 blocks here: the "
          "records from over.rwf on are left out"}},
        {dir.Path("next/a.qsh"),
         {"a.qsh: only the first 399 region records were converted, as a file holds at most 399 blocks here: the "
          "records from a.2 on are left out"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        desktop->Clear();
        std::string path = c.path;
        ASSERT_EQ(CQueshFile(ShownReporter()).Convert(path, CQueshFile::kXPS), 1);
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetNumberOfBlocks(), 399);
        EXPECT_EQ(desktop->Messages(), c.messages);
    }
}

TEST_F(Quesh, SimsSpectraAndDepthProfiles)
{
    std::string path = dir.Write("neg.rwf", "desc\n280 0 1 4 0.5 3 -1\nSi\n1 2 3\n");
    ASSERT_EQ(CQueshFile(ShownReporter()).Convert(path, CQueshFile::kSIMS), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetBlock(0)->m_analysis_source_label, "SIMS -ve");
    EXPECT_EQ(file->GetBlock(0)->m_transition_label, "-ve");

    std::string profile = "depth\n";
    for (int r = 0; r < 3; ++r)
        profile += "28 0 0 4 0.5 90004 0\nSi" + std::to_string(r) + "\n1 2 3 4\n";
    path = dir.Write("depth.rwf", profile);
    CQueshFile reader(ShownReporter());
    ASSERT_EQ(reader.Convert(path, CQueshFile::kSIMS), 1);
    file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    for (int k = 0; k < 3; ++k) {
        const CVamasBlock& block = *file->GetBlock(k);
        ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 9);
        EXPECT_EQ(labtest::Values(block, 4), std::vector<double>(4, 2.0));
        const std::vector<double> etch = labtest::Values(block, 2);
        ASSERT_EQ(etch.size(), 4u);
        for (int v = 0; v < 4; ++v)
            EXPECT_DOUBLE_EQ(etch[static_cast<std::size_t>(v)], (v * 3 + k) * 2.0);
    }
}

TEST_F(Quesh, SourcesNamesAndMixedFolders)
{
    // "-anode sync": the energy comes from the description line, value 8 is ignored.
    std::filesystem::create_directories(dir.Path("s"));
    dir.Write("s/x.1", "Run 7  Ph. E = 650.5 eV\n" + Record("C 1s", 3, 1));
    std::string path = dir.Path("s/x.qsh") + " -anode sync";
    ASSERT_EQ(CQueshFile(ShownReporter()).Convert(path, CQueshFile::kXPS), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetBlock(0)->m_analysis_source_label, "Sync");
    EXPECT_DOUBLE_EQ(file->GetBlock(0)->m_source_energy, 650.5);

    // ISS: the magnitude of value 8 from an ion gun; an escape name names nothing.
    path = dir.Write("iss.rwf", "d\n" + Record("He", 3, 1, " 20 -1000") + Record("\x1bxx", 3, 1, " 20 -1000"));
    ASSERT_EQ(CQueshFile(ShownReporter()).Convert(path, CQueshFile::kISS), 1);
    file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetBlock(0)->m_analysis_source_label, "Ion Gun");
    EXPECT_DOUBLE_EQ(file->GetBlock(0)->m_source_energy, 1000.0);
    EXPECT_EQ(file->GetBlock(1)->m_species_label, "Region 2");

    // Spectra and depth profiles together: warned when the profile comes
    // second (the mode changes), not when it comes first.
    const std::string spectrum = "d\n280 0 1 4 0.5 3 1\nSi\n1 2 3\n";
    const std::string profile = "d\n28 0 0 4 0.5 90002 0\nSi\n1 2\n";
    const struct {
        const char* folder;
        std::string first, second;
        bool warned;
    } cases[] = {{"m", spectrum, profile, true}, {"n", profile, spectrum, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directories(dir.Path(c.folder));
        dir.Write(std::string(c.folder) + "/a.1", c.first);
        dir.Write(std::string(c.folder) + "/a.2", c.second);
        desktop->Clear();
        path = dir.Path(std::string(c.folder) + "/a.sim");
        ASSERT_EQ(CQueshFile(ShownReporter()).Convert(path, CQueshFile::kSIMS), 1);
        const std::vector<std::string> expected =
            c.warned ? std::vector<std::string>{"Warning: Spectra and Depth Profiles are in the same directory."}
                     : std::vector<std::string>{};
        EXPECT_EQ(desktop->Messages(), expected);
        file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetNumberOfBlocks(), 2);
    }
}

}  // namespace

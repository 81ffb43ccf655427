// The view's "Profile from Files" and folder commands in the running shell
// with the shell's own readers: a folder of ".xyt" files turned into a peak
// profile, a merged LUT-spectra document and a merged image document; and
// the list-file commands on an SAI list directory. The same files and the
// expected sums: tests/tools/sims_series_reference.py.
#include "app_sims/ShellFixture.h"
#include "images/ImageZoneMap.h"
#include "formats/sims/TRIFTFile.h"
#include "formats_sims/SimsFixtures.h"
#include "pages/elements/MSThresholdDlg.h"
#include "platform/headless/DialogDriver.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// 5 ions per pixel and peak (t - 1, t, t + 1 as 1, 3, 1) at C, O and Si
// (time bins 100 sqrt(m)), `scale` times.
std::string SeriesXyt(int scale)
{
    std::string out = simstest::XytHeader(1034, 4, true);
    for (int p = 0; p < 16; ++p) {
        std::vector<std::uint32_t> ions;
        for (int t : {346, 400, 529})
            for (int k = 0; k < scale; ++k)
                for (int d : {-1, 0, 0, 0, 1})
                    ions.push_back(static_cast<std::uint32_t>(t + d));
        simstest::PutU32(out, static_cast<std::uint32_t>(ions.size()));
        for (std::uint32_t t : ions)
            simstest::PutU32(out, t);
    }
    return out;
}

class ToFFolderCommands : public app_sims_test::ShellFixture {
protected:
    bool Route(int id)
    {
        Activate(0);
        FocusSpectrumView();
        return Main().RouteCommand(id);
    }
    CVamasFile* LastFile() { return Doc(DocumentCount() - 1)->GetVamasFile(); }
};

TEST_F(ToFFolderCommands, ProfileLutSpectraAndImagesOfAnXytFolder)
{
    fs::create_directory(m_dir.Path("series"));
    for (int i = 1; i <= 3; ++i)
        m_dir.Write("series/Run" + std::to_string(i) + ".xyt", SeriesXyt(i));
    // The source: the sum spectrum of a series file with calibration regions.
    std::string source = m_dir.Write("source.xyt", SeriesXyt(1));
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertXyt(source), 1);
    {
        CVamasFile file;
        ASSERT_NE(ReadVamasFile(file, source), 0);
        CVamasBlock& block = *file.GetBlock(0);
        simstest::AddRegion(block, "C", 340, 352);
        simstest::AddRegion(block, "O", 394, 406);
        simstest::AddRegion(block, "Si", 523, 535);
        ASSERT_TRUE(file.Write(source).Ok());
    }
    ASSERT_TRUE(Start({source}));
    FocusSpectrumView();
    for (int id : {32941, 32943, 32944})
        EXPECT_TRUE(Main().UpdateCommand(id).IsEnabled()) << id;

    m_desktop.QueueOpenFiles({m_dir.Path("series/Run2.xyt")});
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CMSThresholdDlg::kThreshold, "10");
        d.Click(qx::IDOK);
    });
    ASSERT_TRUE(Route(32941));
    ASSERT_EQ(DocumentCount(), 2);
    EXPECT_EQ(LastFile()->GetFileName(), m_dir.Path("series/Run2.xyt_profile.vms"));
    ASSERT_EQ(LastFile()->GetNumberOfBlocks(), 3);
    const std::vector<double> c = simstest::Values(*LastFile()->GetBlock(0));
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[1] / c[0], 2.0, 0.2);
    EXPECT_NEAR(c[2] / c[0], 3.0, 0.3);

    CImageZoneMap& map = CImageZoneMap::Instance();
    map.m_width = map.m_height = 4;
    map.m_labels.assign(16, 0);
    m_desktop.QueueOpenFiles({m_dir.Path("series/Run1.xyt")});
    ASSERT_TRUE(Route(32943));
    map.Forget();
    ASSERT_EQ(DocumentCount(), 3);
    EXPECT_EQ(LastFile()->GetFileName(), m_dir.Path("series/Run1.xyt.vms"));
    EXPECT_EQ(Doc(2)->GetPathName(), m_dir.Path("series/Run1.xyt.vms"));
    ASSERT_EQ(LastFile()->GetNumberOfBlocks(), 3);
    EXPECT_EQ(simstest::Values(*LastFile()->GetBlock(2))[346], 16 * 3 * 3.0);
    EXPECT_TRUE(fs::exists(m_dir.Path("series/Run1.xyt.vms")));

    m_desktop.QueueOpenFiles({m_dir.Path("series/Run3.xyt")});
    ASSERT_TRUE(Route(32944));
    ASSERT_EQ(DocumentCount(), 4);
    EXPECT_EQ(LastFile()->GetFileName(), m_dir.Path("series/Run3.xyt.vms"));
    // Three regions per file; image "O" of Run2: 2 x 5 ions a pixel.
    ASSERT_EQ(LastFile()->GetNumberOfBlocks(), 9);
    EXPECT_EQ(simstest::Values(*LastFile()->GetBlock(4)), std::vector<double>(16, 10.0));

    // Convert and merge: the folder's three series files in one document;
    // a type without a merge does nothing.
    m_desktop.QueueOpenFiles({m_dir.Path("series/Run1.xyt")});
    ASSERT_TRUE(Route(32945));
    ASSERT_EQ(DocumentCount(), 5);
    EXPECT_EQ(LastFile()->GetNumberOfBlocks(), 3);
    m_desktop.QueueOpenFiles({m_dir.Path("source.xyt.vms")});
    ASSERT_TRUE(Route(32945));
    EXPECT_EQ(DocumentCount(), 5);
    EXPECT_EQ(m_desktop.WaitCursorDepth(), 0);
}

// The view's list-file commands on a converted SAI list directory: the
// images and the profile read the directory named in the identifier again.
TEST_F(ToFFolderCommands, SaiListDirectoryImagesAndProfile)
{
    // Depths 0 to 2 of four images (rows) of four pixels; pixel p has
    // p + 1 ions at time bin 3 and one at time bin 5.
    for (int d = 0; d < 3; ++d) {
        fs::create_directories(m_dir.Path("scan/Depth" + std::to_string(d)));
        for (int row = 0; row < 4; ++row) {
            std::vector<std::vector<simstest::Event>> pixels(4);
            for (int c = 0; c < 4; ++c)
                pixels[static_cast<std::size_t>(c)] = {{3, static_cast<std::uint16_t>(4 * row + c + 1)}, {5, 1}};
            std::ofstream(m_dir.Path("scan/Depth" + std::to_string(d) + "/Image" + std::to_string(row + 1) + ".xtspc"),
                          std::ios::binary)
                << simstest::Xtspc(pixels);
        }
    }
    std::string path = m_dir.Write("scan/run.xtp", "");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertXtp(path), 1);
    {
        CVamasFile file;
        ASSERT_NE(ReadVamasFile(file, path), 0);
        simstest::AddRegion(*file.GetBlock(0), "low", 2, 4);
        ASSERT_TRUE(file.Write(path).Ok());
    }
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(Route(32936));
    ASSERT_EQ(DocumentCount(), 2);
    EXPECT_EQ(LastFile()->GetFileName(), m_dir.Path("scan/Wide_image.vms"));
    std::vector<double> image(16);
    for (int p = 0; p < 16; ++p)
        image[static_cast<std::size_t>(p)] = 3.0 * (p + 1);
    EXPECT_EQ(simstest::Values(*LastFile()->GetBlock(0)), image);

    ASSERT_TRUE(Route(32938));
    ASSERT_EQ(DocumentCount(), 3);
    const std::vector<double> profile = simstest::Values(*LastFile()->GetBlock(0));
    EXPECT_EQ(profile, std::vector<double>(3, 136.0));
}

}  // namespace

namespace {

// "mass channel intensity" rows, masses 1e-4 (i + 10)^2, a peak at 12 u.
std::string SeriesTable(double scale)
{
    std::string text = "mass channel intensity\n";
    for (int i = 0; i < 600; ++i) {
        const double m = 1e-4 * (i + 10) * (i + 10);
        text += std::to_string(m) + " " + std::to_string(i) + " " +
                std::to_string(2.0 + 100.0 * scale * std::exp(-0.5 * (m - 12.0) * (m - 12.0) / 0.0064)) + "\n";
    }
    return text;
}

// Convert and merge of a ".sum" handle: the folder's tables summed by
// nominal mass and the summed file opened; when every table fails, the
// log is written and nothing is opened.
TEST_F(ToFFolderCommands, SumOfSpectrumTablesOpensOnlyAWrittenFile)
{
    std::string source = m_dir.Write("source.xyt", SeriesXyt(1));
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertXyt(source), 1);
    ASSERT_TRUE(Start({source}));
    ASSERT_EQ(DocumentCount(), 1);

    fs::create_directory(m_dir.Path("tables"));
    m_dir.Write("tables/a.txt", SeriesTable(1.0));
    m_dir.Write("tables/B.txt", SeriesTable(2.0));
    m_dir.Write("tables/x.sum", "");
    m_desktop.QueueOpenFiles({m_dir.Path("tables/x.sum")});
    ASSERT_TRUE(Route(32945));
    ASSERT_EQ(DocumentCount(), 2);
    EXPECT_EQ(LastFile()->GetFileName(), m_dir.Path("tables/x.sum.vms"));
    EXPECT_GT(LastFile()->GetNumberOfBlocks(), 10);

    fs::create_directory(m_dir.Path("bad"));
    m_dir.Write("bad/a.txt", "channel,mass,counts\n0,0.5,10\n");
    m_dir.Write("bad/x.sum", "");
    const std::size_t before = m_desktop.Messages().size();
    m_desktop.QueueOpenFiles({m_dir.Path("bad/x.sum")});
    ASSERT_TRUE(Route(32945));
    EXPECT_EQ(DocumentCount(), 2);
    EXPECT_TRUE(fs::exists(m_dir.Path("bad/x.sum.log")));
    const std::vector<std::string> messages = m_desktop.Messages();
    const std::vector<std::string> after(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end());
    EXPECT_EQ(after, (std::vector<std::string>{
                         "Process 1 Files\nContinue?",
                         "a.txt: line 1: \"channel,mass,counts\" is not a row of three numbers separated by commas",
                         "Conversion failed for 1 files."}));

    // A summed file that cannot be written: said, and nothing opened.
    fs::create_directory(m_dir.Path("locked"));
    m_dir.Write("locked/a.txt", SeriesTable(1.0));
    m_dir.Write("locked/x.sum", "");
    fs::create_directory(m_dir.Path("locked/x.sum.vms"));
    const std::size_t shown = m_desktop.Messages().size();
    m_desktop.QueueOpenFiles({m_dir.Path("locked/x.sum")});
    ASSERT_TRUE(Route(32945));
    EXPECT_EQ(DocumentCount(), 2);
    const std::vector<std::string> all = m_desktop.Messages();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(shown), all.end()),
              (std::vector<std::string>{"Process 1 Files\nContinue?", "x.sum.vms: the summed file cannot be written"}));
}

}  // namespace

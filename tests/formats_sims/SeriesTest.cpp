// Folder operations over series of ToF spectra: KGC sets of SPC files,
// mass-calibrated profiles and calibration-only runs over ".xyt" folders,
// and the folder LUT-spectra and image documents. Folders hold mixed-case
// names: files are opened and named by their real paths. The same files
// and the expected sums: tests/tools/sims_series_reference.py.
#include "formats_sims/SimsFixtures.h"
#include "formats_sims/SpcFixtures.h"
#include "formats/sims/TRIFTFile.h"

#include "app/QuorXPSApp.h"
#include "convert/ConvertDispatcher.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using simstest::PutU32;
using simstest::Values;
using simstest::XytHeader;

class Series : public ::testing::Test {
protected:
    CQuorXPSApp app;  // the isotope table of the formula masses
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

std::string KgcSpc(std::int8_t exponent, std::uint32_t date, const std::vector<std::int32_t>& y, std::uint8_t flags = 0)
{
    simstest::SpcSpec s;
    s.flags = flags;
    s.exponent = exponent;
    s.points = static_cast<int>(y.size());
    s.date = date;
    s.memo = "memo";
    s.resolution = "res";
    std::string out = simstest::SpcHeaderBytes(s);
    if (flags & 0x80)
        out += std::string(4 * y.size(), '\x7f');
    return out + simstest::SubHeader(0, 0, s.points) + simstest::IntY(y);
}

TEST_F(Series, KgcSetOfSpcFiles)
{
    fs::create_directory(dir.Path("run.kgc"));
    dir.Write("run.kgc/c.spc", KgcSpc(32, 30, {7, 8}));
    dir.Write("run.kgc/B.SPC", KgcSpc(0, 20, {2147483647, 0}, 0x80));
    simstest::SpcSpec full;
    full.memo = std::string(130, 'm');
    full.resolution = "123456789";
    full.points = 1;
    dir.Write("run.kgc/a.spc", simstest::SpcHeaderBytes(full) + simstest::SubHeader(0, 0, 1) + simstest::IntY({65536}));
    dir.Write("run.kgc/set.kgc", "");
    std::string path = dir.Path("run.kgc/set.kgc");
    CConvertDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    // The folder's own ".kgc" is not cut.
    EXPECT_EQ(path, dir.Path("run.kgc/set.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const CVamasBlock& a = *file->GetBlock(0);
    const CVamasBlock& b = *file->GetBlock(1);
    const CVamasBlock& c = *file->GetBlock(2);
    EXPECT_EQ(Values(a), std::vector<double>{65536.0 / 65536.0});
    std::vector<std::string> comments;
    a.GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{std::string(129, 'm'), "12345678"}));
    // tests/tools/sims_series_reference.py: 2^e v / 2^32 with e = 0.
    EXPECT_DOUBLE_EQ(Values(b)[0], 0.49999999976716936);
    EXPECT_EQ(Values(c), (std::vector<double>{7, 8}));
    EXPECT_EQ(b.GetExperimentalVariableValueAt(0), 1.0);
    EXPECT_EQ(b.GetExperimentalVariableValueAt(1), 20.0);
    EXPECT_EQ(c.GetExperimentalVariableValueAt(0), 2.0);
    EXPECT_EQ(c.GetExperimentalVariableValueAt(1), 30.0);
    EXPECT_EQ(a.GetAbscissaLabel(), "Time Bin");
    file->GetExperiment().GetCommentLines(comments);
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments[0], "Conversion string = " + dir.Path("run.kgc/set.kgc"));
    EXPECT_TRUE(desktop->Messages().empty());

    // The memo of a set's file is kept as stored, line ends included.
    {
        simstest::SpcSpec lines;
        lines.points = 1;
        const std::string bytes = simstest::SpcHeaderBytes(lines) + simstest::SubHeader(0, 0, 1) + simstest::IntY({1});
        std::vector<CVamasBlock> one(1);
        ASSERT_EQ(CTRIFTFile(ShownReporter())
                      .ReadSpcBlock(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), one, 0),
                  1);
        one[0].GetCommentLines(comments);
        EXPECT_EQ(comments, (std::vector<std::string>{"sample\r\nline", "4 cm-1"}));
    }

    // Float values (exponent -128) are decoded.
    simstest::SpcSpec f;
    f.exponent = -128;
    f.points = 2;
    dir.Write("run.kgc/d.spc", simstest::SpcHeaderBytes(f) + simstest::SubHeader(0, 0, 2) +
                                   simstest::FloatValues({1.5f, -2.25f}));
    path = dir.Path("run.kgc/set.kgc");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertKgc(path), 1);
    file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Values(*file->GetBlock(3)), (std::vector<double>{1.5, -2.25}));

    // A short file stops the set: two messages, the old set kept.
    std::string cut = KgcSpc(32, 0, {1, 2, 3});
    cut.resize(cut.size() - 1);
    dir.Write("run.kgc/e.spc", cut);
    path = dir.Path("run.kgc/set.kgc");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertKgc(path), 0);
    EXPECT_EQ(desktop->Messages(),
              (std::vector<std::string>{"e.spc: it ends inside its 3 Y values",
                                        "set.kgc: its SPC file e.spc could not be read, so no VAMAS file was written"}));
    file = convtest::ReadVamas(dir.Path("run.kgc/set.vms"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumberOfBlocks(), 4);
}

// A set converts at most 2,000 files, and says so when its folder holds more.
TEST_F(Series, KgcSetOfMoreFilesThanASetConverts)
{
    fs::create_directory(dir.Path("many"));
    const std::string spectrum = KgcSpc(32, 1, {1, 2});
    for (int i = 0; i <= 2000; ++i)
        dir.Write(qx::Format("many/f%04d.spc", i), spectrum);
    dir.Write("many/set.kgc", "");
    std::string path = dir.Path("many/set.kgc");
    CConvertDispatcher dispatcher;
    const qx::CFileResult converted = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(converted.Ok());
    EXPECT_EQ(converted.warnings,
              std::vector<std::string>{"set.kgc: only 2000 of the 2001 \".SPC\" files of its folder were converted "
                                       "(the first 2000 the folder lists, in name order): a set converts at most 2000"});
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumberOfBlocks(), 2000);
}

// Peaks of 5 ions per pixel (t - 1, t, t + 1 with 1, 3, 1) at the time
// bins 100 sqrt(m) of C (12), O (16), Si (28) and, when `extra`, Al (27).
std::string XytSeriesFile(bool extra, int scale)
{
    std::vector<int> centres = {346, 400, 529};
    if (extra)
        centres.push_back(519);
    std::string out = XytHeader(1034, 4, true);
    for (int p = 0; p < 16; ++p) {
        std::vector<std::uint32_t> ions;
        for (int t : centres)
            for (int k = 0; k < scale; ++k)
                for (int d : {-1, 0, 0, 0, 1})
                    ions.push_back(static_cast<std::uint32_t>(t + d));
        PutU32(out, static_cast<std::uint32_t>(ions.size()));
        for (std::uint32_t t : ions)
            PutU32(out, t);
    }
    return out;
}

// The sum spectrum of a series file with the calibration regions.
std::unique_ptr<CVamasFile> CalibrationSource(const std::string& path, const std::vector<std::string>& names)
{
    std::string out = path;
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertXyt(out), 1);
    auto file = convtest::ReadVamas(out);
    if (!file)
        return nullptr;
    CVamasBlock& block = *file->GetBlock(0);
    const double windows[][2] = {{340, 352}, {394, 406}, {523, 535}};
    for (std::size_t i = 0; i < names.size() && i < 3; ++i)
        simstest::AddRegion(block, names[i], windows[i][0], windows[i][1]);
    CalibrateToFMassFromRegions(block, 0);
    return file;
}

// The profile file of a series: one "Pk:" block per peak over the file
// index, areas in proportion to the files' scales; exactly one peak is
// missing from file `without_peak`.
void ExpectPeakProfiles(const std::string& path, const std::vector<double>& scales, std::size_t without_peak)
{
    auto profile = convtest::ReadVamas(path);
    ASSERT_NE(profile, nullptr);
    ASSERT_GE(profile->GetNumberOfBlocks(), 4);
    int with_gap = 0;
    for (int b = 0; b < profile->GetNumberOfBlocks(); ++b) {
        const CVamasBlock& block = *profile->GetBlock(b);
        SCOPED_TRACE(block.GetBlockIdentifier());
        EXPECT_EQ(block.GetBlockIdentifier().rfind("Pk:", 0), 0u);
        EXPECT_EQ(block.GetAbscissaLabel(), "File Index");
        const std::vector<double> v = Values(block);
        ASSERT_EQ(v.size(), scales.size());
        if (v[without_peak] == 0.0)
            ++with_gap;
        const std::size_t first = without_peak == 0 ? 1 : 0;
        ASSERT_GT(v[first], 0.0);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i == without_peak && v[i] == 0.0)
                continue;
            const double ratio = scales[i] / scales[first];
            EXPECT_NEAR(v[i] / v[first], ratio, 0.1 * ratio) << i;
        }
    }
    EXPECT_EQ(with_gap, 1);
}

TEST_F(Series, XytProfileFromFiles)
{
    fs::create_directory(dir.Path("s"));
    dir.Write("s/a.xyt", XytSeriesFile(true, 1));
    dir.Write("s/B.xyt", XytSeriesFile(false, 2));
    dir.Write("s/c.xyt", XytSeriesFile(true, 3));
    fs::create_directory(dir.Path("src"));
    auto source = CalibrationSource(dir.Write("src/x.xyt", XytSeriesFile(true, 1)), {"C", "O", "Si"});
    ASSERT_NE(source, nullptr);

    std::string path = dir.Path("s/B.xyt");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ProfileFromXytFiles(path, source->GetBlock(0), 10.0, 1), 1);
    // The chosen file keeps its own output; the profile goes beside it.
    EXPECT_EQ(path, dir.Path("s/B.xyt_profile.vms"));
    for (const char* name : {"s/a.xyt.vms", "s/B.xyt.vms", "s/c.xyt.vms"}) {
        auto one = convtest::ReadVamas(dir.Path(name));
        ASSERT_NE(one, nullptr) << name;
        EXPECT_GE(one->GetBlock(0)->GetNumberOfRegions(), 3) << name;
        std::string identifier;
        one->GetExperiment().GetExperimentIdentifier(identifier);
        EXPECT_EQ(identifier.rfind(CTRIFTFile::kXytTag, 0), 0u);
    }
    // Files a, B, c of scales 1, 2, 3; B has no mass-27 peak.
    ExpectPeakProfiles(path, {1, 2, 3}, 1);
    EXPECT_TRUE(desktop->Messages().empty());
}

// A calibrated copy that cannot be written says so, by the name of its file.
TEST_F(Series, XytCalibratedCopyThatCannotBeWrittenSaysSo)
{
    dir.Write("A.xyt", XytSeriesFile(true, 1));
    dir.Write("b.xyt", XytSeriesFile(true, 2));
    fs::create_directory(dir.Path("b.xyt_mass_calibrated.vms"));
    fs::create_directory(dir.Path("src"));
    auto source = CalibrationSource(dir.Write("src/x.xyt", XytSeriesFile(true, 1)), {"C", "O", "Si"});
    ASSERT_NE(source, nullptr);
    std::string path = dir.Path("A.xyt");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ProfileFromXytFiles(path, source->GetBlock(0), 0.0, 0), 1);
    const std::vector<std::string> messages = desktop->Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("b.xyt: its VAMAS file could not be written: Error writing VAMAS file: ", 0), 0u)
        << messages[0];
    EXPECT_EQ(messages[1], "2 files have been converted and mass calibrated.");
    EXPECT_TRUE(fs::exists(dir.Path("A.xyt_mass_calibrated.vms")));
    EXPECT_TRUE(fs::is_directory(dir.Path("b.xyt_mass_calibrated.vms")));
}

TEST_F(Series, XytCalibrationRunFeedsFolderImages)
{
    dir.Write("A.xyt", XytSeriesFile(true, 1));
    dir.Write("b.xyt", XytSeriesFile(true, 2));
    dir.Write("c.xyt", XytSeriesFile(true, 3));
    dir.Write("d.xyt", XytHeader(1034, 4, true).substr(0, 100));
    fs::create_directory(dir.Path("src"));
    auto source = CalibrationSource(dir.Write("src/x.xyt", XytSeriesFile(true, 1)), {"C", "O", "Si"});
    ASSERT_NE(source, nullptr);

    std::string path = dir.Path("A.xyt");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ProfileFromXytFiles(path, source->GetBlock(0), 0.0, 0), 1);
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"File : Input format error",
                                                             "4 files have been converted and mass calibrated."}));
    // Each copy carries the source's regions and their calibration: the
    // peaks lie at the same time bins in every file.
    auto first = convtest::ReadVamas(dir.Path("A.xyt_mass_calibrated.vms"));
    ASSERT_NE(first, nullptr);
    const CVamasBlock& calibration = *first->GetBlock(0);
    EXPECT_EQ(calibration.GetNumberOfRegions(), 3);
    EXPECT_GT(calibration.TimeBinToMass(529), calibration.TimeBinToMass(346));
    EXPECT_LT(calibration.TimeBinToMass(529), 100.0);
    for (const char* name : {"b.xyt", "c.xyt"}) {
        auto calibrated = convtest::ReadVamas(dir.Path(name) + "_mass_calibrated.vms");
        ASSERT_NE(calibrated, nullptr) << name;
        EXPECT_NEAR(calibrated->GetBlock(0)->TimeBinToMass(529), calibration.TimeBinToMass(529), 1e-9);
    }
    EXPECT_FALSE(fs::exists(dir.Path("d.xyt_mass_calibrated.vms")));

    // The folder's images with the calibrated regions: one failing file
    // stops the merge.
    std::unique_ptr<CVamasFile> merged;
    std::string merged_path;
    const CTRIFTFile::MergedDocumentHost host = [&](std::unique_ptr<CVamasFile> file, const std::string& p) {
        merged = std::move(file);
        merged_path = p;
        return true;
    };
    desktop->Clear();
    path = dir.Path("A.xyt");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertFolderToImage(path, &calibration, host), 0);
    EXPECT_EQ(desktop->Messages().back(), "Conversion failed for 1 files.");
    EXPECT_EQ(merged, nullptr);

    fs::remove(dir.Path("d.xyt"));
    desktop->Clear();
    path = dir.Path("A.xyt");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertFolderToImage(path, &calibration, host), 1);
    EXPECT_EQ(path, dir.Path("A.xyt.vms"));
    EXPECT_EQ(merged_path, path);
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetNumberOfBlocks(), 9);
    // Image "C" of file c: 3 x 5 ions in every pixel.
    EXPECT_EQ(Values(*merged->GetBlock(6)), std::vector<double>(16, 15.0));
    EXPECT_TRUE(desktop->Messages().empty());

    // LUT spectra of the folder: two entries.
    merged.reset();
    int lut = 0;
    {
        simstest::ZoneMapScope raster(4, 4, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1});
        path = dir.Path("b.xyt");
        lut = CTRIFTFile(ShownReporter()).ConvertFolderToLutSpectra(path, host);
    }
    ASSERT_EQ(lut, 1);
    EXPECT_EQ(merged_path, dir.Path("b.xyt.vms"));
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetNumberOfBlocks(), 6);
    EXPECT_EQ(Values(*merged->GetBlock(2))[346], 8 * 2 * 3.0);

    // The sum spectra of the folder, merged without a prompt.
    merged.reset();
    desktop->Clear();
    path = dir.Path("b.xyt");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertMergeXytFolder(path, host), 1);
    EXPECT_EQ(path, dir.Path("b.xyt_spectra.vms"));
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetNumberOfBlocks(), 3);
    EXPECT_EQ(Values(*merged->GetBlock(1))[346], 16 * 2 * 3.0);
    EXPECT_TRUE(desktop->Messages().empty());

    // Without a document the merged file is dropped.
    path = dir.Path("b.xyt");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertFolderToImage(path, source->GetBlock(0), {}), 0);
    EXPECT_EQ(path, dir.Path("b.xyt"));
}

TEST_F(Series, CalibrationRegionChecks)
{
    dir.Write("a.xyt", XytSeriesFile(true, 1));
    fs::create_directory(dir.Path("src"));
    const struct {
        std::vector<std::string> names;
        const char* message;
    } cases[] = {
        {{"C", "O"}, "Error: Insufficent Calibration Regions on Source Data."},
        {{"C", "Xq9", "Si"}, "Error: Incorrect chemical formula in source regions:\nXq9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto source = CalibrationSource(dir.Write("src/x.xyt", XytSeriesFile(true, 1)), c.names);
        ASSERT_NE(source, nullptr);
        desktop->Clear();
        for (int profile : {0, 1}) {
            std::string path = dir.Path("a.xyt");
            EXPECT_EQ(CTRIFTFile(ShownReporter()).ProfileFromXytFiles(path, source->GetBlock(0), 10.0, profile), 0);
        }
        EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{c.message, c.message}));
        EXPECT_FALSE(fs::exists(dir.Path("a.xyt.vms")));
        EXPECT_FALSE(fs::exists(dir.Path("a.xyt_mass_calibrated.vms")));
    }
    std::string path = dir.Path("a.xyt");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ProfileFromFiles(path, nullptr, 1.0), 0);
}

}  // namespace

namespace {

// SPC spectra of the series: the peaks of XytSeriesFile over 600 time bins.
std::string SpcSeriesFile(bool extra, int scale, std::uint32_t date)
{
    std::vector<std::int32_t> y(600, 0);
    std::vector<int> centres = {346, 400, 529};
    if (extra)
        centres.push_back(519);
    for (int t : centres) {
        y[static_cast<std::size_t>(t - 1)] += 16 * scale;
        y[static_cast<std::size_t>(t)] += 48 * scale;
        y[static_cast<std::size_t>(t + 1)] += 16 * scale;
    }
    return KgcSpc(32, date, y);
}

// The SPC run: a chosen name with ".kpr" names the profile; the shared
// header carries the data set and date stamp variables.
TEST_F(Series, SpcProfileFromFiles)
{
    fs::create_directory(dir.Path("s"));
    dir.Write("s/a.spc", SpcSeriesFile(true, 1, 10));
    dir.Write("s/set.kpr.SPC", SpcSeriesFile(false, 2, 20));
    dir.Write("s/c.spc", SpcSeriesFile(true, 3, 30));
    fs::create_directory(dir.Path("src"));
    auto source = CalibrationSource(dir.Write("src/x.xyt", XytSeriesFile(true, 1)), {"C", "O", "Si"});
    ASSERT_NE(source, nullptr);

    std::string path = dir.Path("s/set.kpr.SPC");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ProfileFromFiles(path, source->GetBlock(0), 10.0), 1);
    EXPECT_EQ(path, dir.Path("s/set.vms"));
    for (const char* name : {"s/a.spc.vms", "s/set.kpr.SPC.vms", "s/c.spc.vms"}) {
        auto one = convtest::ReadVamas(dir.Path(name));
        ASSERT_NE(one, nullptr) << name;
        std::string label;
        e_units units{};
        ASSERT_TRUE(one->GetExperiment().GetExperimentalVariable(1, label, units)) << name;
        EXPECT_EQ(label, "Date Stamp");
        EXPECT_GE(one->GetBlock(0)->GetNumberOfRegions(), 3) << name;
    }
    // Files in lower-cased name order: a, c, set.kpr, of scales 1, 3, 2.
    ExpectPeakProfiles(path, {1, 3, 2}, 2);
    EXPECT_TRUE(desktop->Messages().empty());

    // Chosen without ".kpr", the profile does not replace the chosen file's own output.
    path = dir.Path("s/a.spc");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ProfileFromFiles(path, source->GetBlock(0), 10.0), 1);
    EXPECT_EQ(path, dir.Path("s/a.spc_profile.vms"));
    auto own = convtest::ReadVamas(dir.Path("s/a.spc.vms"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetBlock(0)->GetAbscissaLabel(), "Time Bin");
}

}  // namespace

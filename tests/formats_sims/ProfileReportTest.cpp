// Profile reports over a folder of spectrum tables: the source file's
// peak model refitted on every file, the profiles and the four reports;
// the same from the files' own components and refitted in place; and the
// folder merges and the logged sum of spectrum tables.
#include "formats_sims/SimsFixtures.h"
#include "fit/Component.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertPaths.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/BlockPropagation.h"
#include "settings/Settings.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"
#include "support/ShownReporter.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using simstest::Values;

// Gaussian peaks at 12 and 27 u of height 1000 `scale` on a background of 2.
double PeakCounts(double m, double scale)
{
    double y = 2.0;
    for (double centre : {12.0, 27.0})
        y += 1000.0 * scale * std::exp(-0.5 * (m - centre) * (m - centre) / (0.08 * 0.08));
    return y;
}

// "mass channel intensity" rows, masses 1e-4 (i + 10)^2 (up to 37 u for
// 600 rows).
std::string PeakTable(double scale, int rows = 600)
{
    std::string text = "mass channel intensity\n";
    for (int i = 0; i < rows; ++i) {
        const double m = 1e-4 * (i + 10) * (i + 10);
        text += qx::Format("%.6f %d %.3f\n", m, i, PeakCounts(m, scale));
    }
    return text;
}

// The same peaks as time-bin text "bin, mass, counts": masses
// 1e-6 (bin + 100)^2 over 6000 bins, so that both layouts give the same
// unit masses.
std::string PeakTrf(double scale)
{
    std::string text;
    for (int bin = 0; bin < 6000; ++bin) {
        const double m = 1e-6 * (bin + 100) * (bin + 100);
        text += qx::Format("%d, %.6f, %.3f\n", bin, m, PeakCounts(m, scale));
    }
    return text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::vector<std::string>> TabRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(!line.empty() && line.back() == '\t') << line;
        std::vector<std::string> row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

class ProfileReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir.Path("src"));
        const std::string ref = dir.Write("src/ref.txt", PeakTable(1.0));
        ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertSpectrumTable(ref, 2, 0.0), 1);
        source = convtest::ReadVamas(ref + ".vms");
        ASSERT_NE(source, nullptr);
        for (int b = 0; b < source->GetNumberOfBlocks(); ++b) {
            CVamasBlock& block = *source->GetBlock(b);
            for (auto [mass, name] : {std::pair{12.0, "C"}, std::pair{27.0, "C2H3"}}) {
                if (block.GetBlockIdentifier() != qx::Format("%d", static_cast<int>(mass)))
                    continue;
                block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, mass - 0.5, mass + 0.5));
                CComponent c = vamas_test::FitPeak(100.0, mass + 0.02, 0.15, 0.2);
                c.SetName(name);
                block.AppendComponents({c});
            }
        }
        source->SetPath(ref + ".vms");
        fs::create_directory(dir.Path("s"));
        dir.Write("s/run1.txt", PeakTable(1.0));
        dir.Write("s/run10.txt", PeakTable(3.0));
        dir.Write("s/Run2.TXT", PeakTable(2.0));
        dir.Write("s/other.ion", "not read: the folder has tables");
    }
    CScopedSettings settings;  // line shapes and fit settings
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    std::unique_ptr<CVamasFile> source;
};

TEST_F(ProfileReport, FromTablesThenComponentsAndRefitted)
{
    std::string path = dir.Path("s/run.amu");
    ASSERT_NE(CTRIFTFile(ShownReporter()).ProfileReportFromFiles(path, source.get()), 0);
    EXPECT_EQ(path, dir.Path("s/run.vms"));
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Process 3 Files\nContinue?"});
    EXPECT_TRUE(fs::exists(dir.Path("s/Run2.TXT.vms")));
    auto profile = convtest::ReadVamas(path);
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(profile->GetNumberOfBlocks(), 2);
    std::vector<std::vector<double>> counts;
    for (int k = 0; k < 2; ++k) {
        const CVamasBlock& block = *profile->GetBlock(k);
        EXPECT_EQ(block.GetBlockIdentifier(), k == 0 ? "C" : "C2H3");
        EXPECT_EQ(block.GetAbscissaLabel(), "File Index");
        counts.push_back(Values(block, 0));
        const std::vector<double> mass = Values(block, 1);
        ASSERT_EQ(counts.back().size(), 3u);
        ASSERT_EQ(mass.size(), 3u);
        // Files in the order run1, run10, Run2: scales 1, 3, 2.
        EXPECT_NEAR(counts[k][1] / counts[k][0], 3.0, 0.1);
        EXPECT_NEAR(counts[k][2] / counts[k][0], 2.0, 0.1);
        for (double m : mass)
            EXPECT_NEAR(m, k == 0 ? 12.0 : 27.0, 0.05);
        for (double fit : Values(block, 2))
            EXPECT_GT(fit, 0.0);
    }

    const std::string header = ReadText(dir.Path("s/run.amu_header.tab"));
    const std::string expected_start = "Report Generated Using Source File:\n" + source->GetFileName() +
                                       "\n\nColumn Headings\n===============\n/run1.txt:Mass\t/run1.txt:Intensity\t"
                                       "/run10.txt:Mass\t/run10.txt:Intensity\t/run2.txt:Mass\t/run2.txt:Intensity\t\n\n"
                                       "Peak Assignments\tGoodness of Fit\n================\t===============\n"
                                       "\t/run1.txt\t/run10.txt\t/run2.txt\t\n\nC\t";
    EXPECT_EQ(header.substr(0, expected_start.size()), expected_start);
    const auto intensity = TabRows(ReadText(dir.Path("s/run.amu_intensity.tab")));
    const auto report = TabRows(ReadText(dir.Path("s/run.amu_report.tab")));
    const auto norm = TabRows(ReadText(dir.Path("s/run.amu_norm.tab")));
    ASSERT_EQ(intensity.size(), 2u);
    ASSERT_EQ(report.size(), 2u);
    ASSERT_EQ(norm.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(intensity[k].size(), 3u);
        ASSERT_EQ(report[k].size(), 6u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(intensity[k][i], qx::Format("%.6e", counts[k][i]));
            EXPECT_EQ(report[k][2 * i + 1], intensity[k][i]);
            // Normalised by the file's total counts: the same total for both rows.
            const double total_0 = counts[0][i] / std::stod(norm[0][i]);
            EXPECT_NEAR(counts[k][i] / std::stod(norm[k][i]), total_0, 1e-5 * total_0);
        }
    }

    // The files' own components, from copies of the per-file outputs.
    fs::create_directory(dir.Path("t"));
    for (const char* name : {"run1.txt.vms", "run10.txt.vms", "Run2.TXT.vms"})
        fs::copy_file(dir.Path(std::string("s/") + name), dir.Path(std::string("t/") + name));
    fs::copy_file(dir.Path("t/run1.txt.vms"), dir.Path("t/keep.sum.vms"));
    desktop->Clear();
    path = dir.Path("t/run.vfc");
    ASSERT_NE(CTRIFTFile(ShownReporter()).ProfileReportFromComponents(path), 0);
    EXPECT_EQ(path, dir.Path("t/run.vms"));
    auto own = convtest::ReadVamas(path);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetNumberOfBlocks(), 2);
    for (int k = 0; k < 2; ++k) {
        const std::vector<double> v = Values(*own->GetBlock(k), 0);
        ASSERT_EQ(v.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], counts[static_cast<std::size_t>(k)][i], 1e-6 * counts[static_cast<std::size_t>(k)][i]);
    }
    EXPECT_EQ(ReadText(dir.Path("t/run.vfc_header.tab")).rfind("Report Generated based on Components in File:\n" +
                                                                   qx::ToLower(dir.Path("t/run1.txt.vms")) + "\n",
                                                               0),
              0u);

    // Refitted in place: the profile's name is taken by no file it rewrote.
    desktop->Clear();
    fs::remove(dir.Path("t/run.vms"));
    path = dir.Path("t/run.fit");
    ASSERT_NE(CTRIFTFile(ShownReporter()).ProfileReportFromRefittedFiles(path, source.get()), 0);
    EXPECT_EQ(path, dir.Path("t/run.vms"));
    auto refitted = convtest::ReadVamas(path);
    ASSERT_NE(refitted, nullptr);
    EXPECT_NEAR(Values(*refitted->GetBlock(1), 0)[1], counts[1][1], 0.02 * counts[1][1]);
}

TEST_F(ProfileReport, RefusalsLeaveNoFiles)
{
    // No at the prompt: nothing written, no report emptied.
    dir.Write("s/run.amu_report.tab", "old");
    desktop->QueueAnswer(qx::MsgAnswer::No);
    std::string path = dir.Path("s/run.amu");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ProfileReportFromFiles(path, source.get()), 0);
    EXPECT_EQ(path, dir.Path("s/run.amu"));
    EXPECT_EQ(ReadText(dir.Path("s/run.amu_report.tab")), "old");
    EXPECT_FALSE(fs::exists(dir.Path("s/run.vms")));
    EXPECT_FALSE(fs::exists(dir.Path("s/run1.txt.vms")));

    // A file whose unit masses differ from the source's fails the pairing.
    dir.Write("s/run3.txt", "mass channel intensity\n40.1 0 5\n40.2 1 6\n40.3 2 7\n40.4 3 8\n40.5 4 9\n");
    path = dir.Path("s/run.amu");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ProfileReportFromFiles(path, source.get()), 0);
    EXPECT_FALSE(fs::exists(dir.Path("s/run.vms")));

    // An empty folder: the components run asks nothing.
    fs::create_directory(dir.Path("e"));
    desktop->Clear();
    path = dir.Path("e/run.vfc");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ProfileReportFromComponents(path), 0);
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST_F(ProfileReport, FolderMergesAndLoggedSum)
{
    std::unique_ptr<CVamasFile> merged;
    std::string merged_path;
    const CTRIFTFile::MergedDocumentHost host = [&](std::unique_ptr<CVamasFile> file, const std::string& p) {
        merged = std::move(file);
        merged_path = p;
        return true;
    };
    std::string path = dir.Path("s/b.ion");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertMergeIonFolder(path, 0, host), 1);
    EXPECT_EQ(path, dir.Path("s/b.ion_spectra.vms"));
    EXPECT_EQ(merged_path, path);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetNumberOfBlocks(), 3);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Process 3 Files\nContinue?"});

    // The logged sum: one bad table is logged, the others summed by mass.
    dir.Write("s/zbad.txt", "channel,mass,counts\n0,0.5,10\n");
    desktop->Clear();
    path = dir.Path("s/x.sum");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertMergeFolderLogged(path), 1);
    EXPECT_EQ(path, dir.Path("s/x.sum.vms"));
    EXPECT_EQ(desktop->Messages(),
              (std::vector<std::string>{
                  "Process 4 Files\nContinue?",
                  "zbad.txt: line 1: \"channel,mass,counts\" is not a row of three numbers separated by commas",
                  "Conversion failed for 1 files."}));
    EXPECT_EQ(ReadText(dir.Path("s/x.sum.log")),
              "Log of Files that Failed during Conversion\n==========================================\n\nzbad.txt.vms\n");
    auto sum = convtest::ReadVamas(path);
    ASSERT_NE(sum, nullptr);
    // Each mass the sum of that mass's blocks of the three good files.
    std::vector<double> expected;
    int blocks = -1;
    for (const char* name : {"s/run1.txt.vms", "s/run10.txt.vms", "s/Run2.TXT.vms"}) {
        auto one = convtest::ReadVamas(dir.Path(name));
        ASSERT_NE(one, nullptr);
        blocks = one->GetNumberOfBlocks();
        const std::vector<double> v = Values(*one->GetBlock(11));
        expected.resize(v.size(), 0.0);
        for (std::size_t i = 0; i < v.size(); ++i)
            expected[i] += v[i];
    }
    ASSERT_EQ(sum->GetNumberOfBlocks(), blocks);
    const std::vector<double> total = Values(*sum->GetBlock(11));
    ASSERT_EQ(total.size(), expected.size());
    for (std::size_t i = 0; i < total.size(); ++i)
        EXPECT_NEAR(total[i], expected[i], 1e-9 * std::fabs(expected[i]) + 1e-9) << i;
    EXPECT_EQ(sum->GetBlock(0)->GetSampleIdentifier(), "/s");

    // A failing file stops a merge: message, no document.
    merged.reset();
    desktop->Clear();
    path = dir.Path("s/b.ion");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertMergeIonFolder(path, 0, host), 0);
    EXPECT_EQ(merged, nullptr);
    EXPECT_EQ(desktop->Messages().back(), "Conversion failed for 1 files.");
}

// The goodness of fit of a block with fewer channels than its fit has
// parameters (degrees of freedom below 1, taken as 1) and of one whose
// statistic is a plain chi-square; then a file whose spectrum ends before
// the source's last fitted mass, which cannot carry the whole model.
TEST_F(ProfileReport, GoodnessOfFitAndShortSpectra)
{
    // Mass 12 with a region of the two channels 11.97 and 12.04 and the
    // root of the mean square, mass 27 over a whole unit with a chi-square.
    auto model = convtest::ReadVamas(dir.Path("src/ref.txt.vms"));
    ASSERT_NE(model, nullptr);
    std::vector<CVamasBlock*> fitted;
    for (int b = 0; b < model->GetNumberOfBlocks(); ++b) {
        CVamasBlock& block = *model->GetBlock(b);
        const bool narrow = block.GetBlockIdentifier() == "12";
        if (!narrow && block.GetBlockIdentifier() != "27")
            continue;
        const double mass = narrow ? 12.0 : 27.0;
        block.AddRegion(narrow ? vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 11.95, 12.08)
                               : vamas_test::FitRegion(CQuantRegion::BG_LINEAR, mass - 0.5, mass + 0.5));
        CComponent c = vamas_test::FitPeak(100.0, mass + 0.02, 0.15, 0.2);
        c.SetName(narrow ? "C" : "C2H3");
        block.AppendComponents({c});
        block.SetFitStatisticType(narrow ? 1 : 0);
        fitted.push_back(&block);
    }
    ASSERT_EQ(fitted.size(), 2u);
    model->SetPath(dir.Path("src/ref.txt.vms"));

    std::string path = dir.Path("s/run.amu");
    ASSERT_NE(CTRIFTFile(ShownReporter()).ProfileReportFromFiles(path, model.get()), 0);
    auto profile = convtest::ReadVamas(path);
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(profile->GetNumberOfBlocks(), 2);
    // The same fit of the first file, run beside the report.
    fs::create_directory(dir.Path("p"));
    const std::string alone = dir.Write("p/run1.txt", PeakTable(1.0));
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertSpectrumTable(alone, 2, 0.0), 1);
    auto first = convtest::ReadVamas(alone + ".vms");
    ASSERT_NE(first, nullptr);
    for (int k = 0; k < 2; ++k) {
        CVamasBlock* block = nullptr;
        for (int b = 0; b < first->GetNumberOfBlocks() && block == nullptr; ++b)
            if (first->GetBlock(b)->GetBlockIdentifier() == fitted[static_cast<std::size_t>(k)]->GetBlockIdentifier())
                block = first->GetBlock(b);
        ASSERT_NE(block, nullptr);
        PropagateFrom(*block, fitted[static_cast<std::size_t>(k)],
                      {.regions = true, .components = true, .fit = true, .iterate = true, .prefit = true});
        const double chi = block->GetFitChiSquare();
        const double dof = block->GetFitDegreesOfFreedom();
        const double expected = k == 0 ? std::sqrt(std::fabs(chi)) : chi / dof;
        if (k == 0)
            EXPECT_LT(dof, 1.0);
        else
            EXPECT_GT(dof, 1.0);
        const double fit = Values(*profile->GetBlock(k), 2).at(0);
        EXPECT_NEAR(fit, expected, 1e-9 * std::fabs(expected)) << k;
        EXPECT_GT(fit, 0.0) << k;
    }

    // The files' own fits as read: mass 12 without a fit (no degrees of
    // freedom, a statistic of -1), so its goodness of fit is 1 in each file;
    // mass 27 the root of its mean square over its degrees of freedom.
    fs::create_directory(dir.Path("t"));
    for (const char* name : {"run1.txt.vms", "run10.txt.vms"})
        fs::copy_file(dir.Path(std::string("s/") + name), dir.Path(std::string("t/") + name));
    path = dir.Path("t/run.vfc");
    ASSERT_NE(CTRIFTFile(ShownReporter()).ProfileReportFromComponents(path), 0);
    const std::string header = ReadText(dir.Path("t/run.vfc_header.tab"));
    EXPECT_NE(header.find("\n\nC\t1.000000e+00\t1.000000e+00\t\nC2H3\t"), std::string::npos) << header;
    auto own = convtest::ReadVamas(dir.Path("t/run1.txt.vms"));
    ASSERT_NE(own, nullptr);
    int checked = 0;
    for (int b = 0; b < own->GetNumberOfBlocks(); ++b) {
        const CVamasBlock& block = *own->GetBlock(b);
        if (block.GetBlockIdentifier() != "27")
            continue;
        ++checked;
        ASSERT_EQ(block.GetFitStatisticType(), 1);
        ASSERT_GE(block.GetFitDegreesOfFreedom(), 1.0);
        const std::string row = header.substr(header.find("C2H3\t") + 5);
        EXPECT_EQ(row.substr(0, row.find('\t')),
                  qx::Format("%.6e", std::sqrt(std::fabs(block.GetFitChiSquare())) / block.GetFitDegreesOfFreedom()));
    }
    EXPECT_EQ(checked, 1);

    // A spectrum up to 20 u holds mass 12 but not 27: the run fails after
    // writing that file's own output, and leaves no reports and no profile.
    fs::remove(dir.Path("s/run.vms"));
    for (const char* suffix : {"_report.tab", "_header.tab", "_intensity.tab", "_norm.tab"})
        fs::remove(dir.Path(std::string("s/run.amu") + suffix));
    dir.Write("s/run3.txt", PeakTable(1.0, 440));
    desktop->Clear();
    path = dir.Path("s/run.amu");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ProfileReportFromFiles(path, source.get()), 0);
    EXPECT_EQ(path, dir.Path("s/run.amu"));
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Process 4 Files\nContinue?"});
    auto short_output = convtest::ReadVamas(dir.Path("s/run3.txt.vms"));
    ASSERT_NE(short_output, nullptr);
    EXPECT_LT(short_output->GetNumberOfBlocks(), source->GetNumberOfBlocks());
    EXPECT_FALSE(fs::exists(dir.Path("s/run.vms")));
    EXPECT_FALSE(fs::exists(dir.Path("s/run.amu_report.tab")));

    // Refitted in place: the same short file fails the run, and no file of
    // the folder is rewritten.
    fs::create_directory(dir.Path("r"));
    for (const char* name : {"run1.txt.vms", "run3.txt.vms"})
        fs::copy_file(dir.Path(std::string("s/") + name), dir.Path(std::string("r/") + name));
    const std::string before = ReadText(dir.Path("r/run1.txt.vms"));
    path = dir.Path("r/run.fit");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ProfileReportFromRefittedFiles(path, source.get()), 0);
    EXPECT_EQ(path, dir.Path("r/run.fit"));
    EXPECT_EQ(ReadText(dir.Path("r/run1.txt.vms")), before);
    EXPECT_FALSE(fs::exists(dir.Path("r/run.vms")));
}

// ".trf" spectra of the folder: the chosen file is one of them, so its
// own output keeps its name and the profile goes beside it.
TEST_F(ProfileReport, FromTimeBinSpectra)
{
    fs::create_directory(dir.Path("f"));
    dir.Write("f/a.trf", PeakTrf(1.0));
    dir.Write("f/B.TRF", PeakTrf(3.0));
    dir.Write("f/c.trf", PeakTrf(2.0));
    std::string path = dir.Path("f/a.trf");
    ASSERT_NE(CTRIFTFile(ShownReporter()).ProfileReportFromTrfFiles(path, source.get()), 0);
    EXPECT_EQ(path, dir.Path("f/a.trf_profile.vms"));
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Process 3 Files\nContinue?"});
    for (const char* name : {"f/a.trf.vms", "f/B.TRF.vms", "f/c.trf.vms", "f/a.trf_report.tab", "f/a.trf_norm.tab"})
        EXPECT_TRUE(fs::exists(dir.Path(name))) << name;
    auto own = convtest::ReadVamas(dir.Path("f/a.trf.vms"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetNumberOfBlocks(), source->GetNumberOfBlocks());
    auto profile = convtest::ReadVamas(path);
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(profile->GetNumberOfBlocks(), 2);
    for (int k = 0; k < 2; ++k) {
        const CVamasBlock& block = *profile->GetBlock(k);
        SCOPED_TRACE(block.GetBlockIdentifier());
        const std::vector<double> counts = Values(block, 0);
        ASSERT_EQ(counts.size(), 3u);
        // Files in the order a, b, c: scales 1, 3, 2.
        EXPECT_NEAR(counts[1] / counts[0], 3.0, 0.1);
        EXPECT_NEAR(counts[2] / counts[0], 2.0, 0.1);
        for (double m : Values(block, 1))
            EXPECT_NEAR(m, k == 0 ? 12.0 : 27.0, 0.05);
    }
}

// A ".trf" folder merges in sorted order into "<chosen>_spectra.vms"; a
// sub-folder named like a spectrum is listed too, cannot be opened and
// stops the merge.
TEST_F(ProfileReport, TrfFolderMerge)
{
    std::unique_ptr<CVamasFile> merged;
    std::string merged_path;
    const CTRIFTFile::MergedDocumentHost host = [&](std::unique_ptr<CVamasFile> file, const std::string& p) {
        merged = std::move(file);
        merged_path = p;
        return true;
    };
    fs::create_directory(dir.Path("t"));
    dir.Write("t/b.trf", PeakTrf(3.0));
    dir.Write("t/a.trf", PeakTrf(1.0));
    std::string path = dir.Path("t/b.trf");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertMergeTrfFolder(path, 0, host), 1);
    EXPECT_EQ(path, dir.Path("t/b.trf_spectra.vms"));
    EXPECT_EQ(merged_path, path);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Process 2 Files\nContinue?"});
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetNumberOfBlocks(), 2);
    // a before b: the second block holds three times the first's peak.
    const std::vector<double> a = Values(*merged->GetBlock(0)), b = Values(*merged->GetBlock(1));
    ASSERT_EQ(a.size(), b.size());
    const std::size_t peak = static_cast<std::size_t>(std::max_element(a.begin(), a.end()) - a.begin());
    EXPECT_NEAR((b[peak] - 2.0) / (a[peak] - 2.0), 3.0, 1e-3);

    fs::create_directory(dir.Path("t/sub.trf"));
    merged.reset();
    desktop->Clear();
    path = dir.Path("t/b.trf");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertMergeTrfFolder(path, 0, host), 0);
    EXPECT_EQ(path, dir.Path("t/b.trf"));
    EXPECT_EQ(merged, nullptr);
    EXPECT_EQ(desktop->Messages(),
              (std::vector<std::string>{"Process 3 Files\nContinue?", "Cannot open file : " + dir.Path("t/sub.trf"),
                                        "Conversion failed for 1 files."}));
}

}  // namespace

// SSI spectra: the region-folder layout (fixtures from
// tests/tools/make_vendor_fixtures.py: binary values of types 1-8) and the
// single-file layout (text values), the header and region keys, the source
// rows and the power-law transmission, and failing regions.
#include "formats/vendor/SSIFiles.h"

#include "VendorFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace fs = std::filesystem;
using vendortest::Comments;

// ConvertSsi needs two things side by side: the ".mrs" header and a folder of the same stem with
// the region files. Both are copied, so the output is written into the temporary folder and not
// among the fixtures. These forms of fs::copy throw on an error, which fails the test at once if a
// fixture is absent.
void CopySsi(const qxtest::CTempDir& dir, const std::string& stem)
{
    fs::copy(vendortest::Fixture("ssi/" + stem + ".mrs"), dir.Path(stem + ".mrs"));
    fs::copy(vendortest::Fixture("ssi/" + stem), dir.Path(stem), fs::copy_options::recursive);
}

// A region that fails does not stop the conversion: it is reported and left out, and the regions
// after it move up. The result is still 1, so the message is what tells the caller that region 2
// is absent.
TEST(SSIFiles, RegionFolderSkipsAFailedRegion)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CopySsi(dir, "run");
    // CopySsi creates no "run.ssi". The name serves to find run.mrs and the folder run, and to
    // form the name of the output.
    std::string path = dir.Path("run.ssi");
    ASSERT_EQ(CSSIFiles(ShownReporter()).ConvertSsi(path), 1);
    EXPECT_EQ(path, dir.Path("run.vms"));
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Failed to load file:\n\n" + dir.Path("run/2.reg") +
                                                            "\n\nline 1: a region's \"file_version=\" is not 2, at the "
                                                            "start of the line"});
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    const CVamasExp& exp = file->GetExperiment();
    EXPECT_EQ(exp.m_experiment_identifier, "FILE: Si wafer;DESC: Oxide film;BATCH: Batch 7;");
    EXPECT_EQ(exp.m_operator_identifier, "Ann");
    EXPECT_EQ(exp.m_instrument_model_identifier, "SSI");
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);

    const CVamasBlock& si = *file->GetBlock(0);
    EXPECT_EQ(si.m_block_identifier, "1.reg");
    EXPECT_EQ(si.m_species_label, "Si wafer Si 2p r");
    EXPECT_EQ(si.m_analysis_source_label, "Al");
    EXPECT_DOUBLE_EQ(si.m_source_energy, 1486.6);
    EXPECT_DOUBLE_EQ(si.m_analyser_pass_energy, 50.0);
    EXPECT_EQ(si.m_year, 1999);
    EXPECT_EQ(si.m_month, 3);
    EXPECT_EQ(si.m_day, 2);
    EXPECT_EQ(si.m_seconds, 30);
    // 1486.6 - 300 = 1186.6. With 21 points at a step of 1 the spectrum ends at 1206.6, the energy
    // used for the last transmission value below.
    EXPECT_NEAR(si.GetAbscissaStart(), 1186.6, 1e-9);
    EXPECT_DOUBLE_EQ(si.GetAbscissaIncrement(), 1.0);
    EXPECT_EQ(si.GetNumberOfScans(), 4);
    EXPECT_DOUBLE_EQ(si.GetSignalCollectionTime(), 0.1);
    // Comments from the header come first, then those of the region, so the first two lines are
    // the same in both blocks.
    EXPECT_EQ(Comments(si), (std::vector<std::string>{"Oxide film", "Batch 7", "Tue Mar 02 10:15:30 1999",
                                                      "Flood Gun 4 eV"}));
    const auto intensity = standardtest::Values(si, 0);
    const auto transmission = standardtest::Values(si, 1);
    ASSERT_EQ(intensity.size(), 21u);
    EXPECT_DOUBLE_EQ(intensity[20], 20.0);
    EXPECT_NEAR(transmission[0], std::pow(1186.6 / 1201.6, 0.7), 1e-12);
    EXPECT_NEAR(transmission[20], std::pow(1206.6 / 1201.6, 0.7), 1e-12);

    // The third region lands in the second block under its own name.
    const CVamasBlock& o = *file->GetBlock(1);
    EXPECT_EQ(o.m_block_identifier, "3.reg");
    EXPECT_EQ(o.m_species_label, "Si wafer O 1s");
    EXPECT_EQ(o.m_analysis_source_label, "He I");
    EXPECT_DOUBLE_EQ(o.m_source_energy, 21.21);
    EXPECT_NEAR(o.GetAbscissaStart(), 11.2, 1e-12);  // from 21.2, not 21.21
    EXPECT_EQ(o.m_year, 0);  // the indented start line sets no date
    // The start line still appears among the comments although it set no date. "pass_ev= fast",
    // whose value is not a number, is kept as text in the same way.
    EXPECT_EQ(Comments(o), (std::vector<std::string>{"Oxide film", "Batch 7", "Tue Mar 02 10:15:30 1999",
                                                     "Aperture 2", "pass_ev= fast"}));
    EXPECT_EQ(standardtest::Values(o, 0), (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5}));
    EXPECT_EQ(standardtest::Values(o, 1), (std::vector<double>(5, 1.0)));  // E - 285 < 0
    labtest::ExpectXyconvAgrees(path, *file);
}

TEST(SSIFiles, BinaryTypesAndSourceSettings)
{
    // Both settings change together, but the expectations differ in the instrument name alone. The
    // source label has to come out the same either way, because the excitation energy of these
    // regions matches no known source.
    for (const bool ssi_labels : {false, true}) {
        SCOPED_TRACE(ssi_labels);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        CScopedSettings settings;
        settings.m_ssi_source_label = ssi_labels;
        settings.m_ssi_instrument = ssi_labels ? "SSI M-Probe" : "";  // empty: the header's default
        CopySsi(dir, "types");
        std::string path = dir.Path("types.mrs");
        ASSERT_EQ(CSSIFiles(ShownReporter()).ConvertSsi(path), 1);
        const auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetExperiment().m_instrument_model_identifier, ssi_labels ? "SSI M-Probe" : "Not Specified");
        ASSERT_EQ(file->GetNumberOfBlocks(), 8);
        // One row per block, in the order of the labels T1 to T8. The extremes separate the number
        // formats: -70000 and 70000 do not fit into 16 bits, and 4000000000 exceeds the largest
        // signed 32-bit number, 2147483647, so it must be read as unsigned or wider. The rows that
        // begin with -1 would show a large positive number if the sign were lost.
        const std::vector<double> values[] = {{-1, 0, 1, 100, 120}, {-1, 0, 1, 100, 120}, {-70000, 0, 1, 100, 70000},
                                              {-1, 0, 1, 100, 120}, {-1, 0, 1, 100, 120}, {0, 1, 2, 200, 250},
                                              {0, 1, 2, 200, 250},  {0, 1, 2, 70000, 4000000000.0}};
        for (int b = 0; b < 8; ++b) {
            const CVamasBlock& block = *file->GetBlock(b);
            EXPECT_EQ(standardtest::Values(block), values[b]) << b;
            EXPECT_EQ(block.m_species_label, "T" + std::to_string(b + 1));  // no "file_name=": " T1" read back trimmed
            // 1000 eV matches no source: nothing set in a region file.
            EXPECT_NE(block.m_analysis_source_label, "Unknown");
        }
        EXPECT_DOUBLE_EQ(file->GetBlock(0)->GetAbscissaStart(), 996.0);
    }
}

// Excitation energies of region sections against the lines of
// tests/tools/source_lines_reference.py (xraylib and NIST ASD).
TEST(SSIFiles, SingleFileSectionsAndSources)
{
    const char* header = "file_version= 1\ntype= 0\ndesc=Survey set\nfile_path=/data/a\ntime_stamp=x\nregions= 4\n!\n";
    // The keys are placed after the defaults, so a key given twice takes its later value. The
    // third section uses this: its "data=Other" replaces "Data Array" and takes away the flag that
    // makes "!" start the values.
    const auto section = [](const std::string& keys, const std::string& values) {
        return "file_version= 2\ntype= 14\nlo_be= 0\nup_be= 2\narray_size= 3\ndata=Data Array\n" + keys + "!\n" + values +
               "\n";
    };
    // The values of the first section are spread over two lines, so the reader has to collect them
    // across line ends until it has array_size of them.
    const std::string text = std::string(header) +
                             section("sub_data_file=first\nregion=C 1s\nref_ev= 1487.5\nscan_total= 0\ndet_ms= 50\n",
                                     "1 2\n3") +
                             section("ref_ev= 1000\ntech=unscanned\ntime_limit= 6\nstart=no date here\n", "4 5 6") +
                             section("sub_data_file=second\nref_ev= 2984.4\ndata=Other\n", "7 8 9") +
                             section("region=Ag\nref_ev= 40.81\n", "10 11 12");
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string path = dir.Write("single.mrs", text);
    ASSERT_EQ(CSSIFiles(ShownReporter()).ConvertMrs(path, 0), 1);
    EXPECT_EQ(path, dir.Path("single.vms"));
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    // The third section has no data flag: its "!" starts nothing and the
    // fourth section's keys are read into it.
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const CVamasBlock& first = *file->GetBlock(0);
    EXPECT_EQ(first.m_block_identifier, "first");
    EXPECT_EQ(first.m_species_label, "Region C 1s");
    EXPECT_EQ(first.m_analysis_source_label, "Al");
    // For Al the energy of the file is kept, 1487.5, whereas the He II region below gets 40.8 in
    // place of the 40.81 it was given.
    EXPECT_DOUBLE_EQ(first.m_source_energy, 1487.5);
    EXPECT_EQ(first.GetNumberOfScans(), 1);  // scan_total 0 reads as 1
    EXPECT_DOUBLE_EQ(first.GetSignalCollectionTime(), 0.05);
    EXPECT_EQ(Comments(first), (std::vector<std::string>{"Survey set", "/data/a"}));
    EXPECT_EQ(standardtest::Values(first), (std::vector<double>{1, 2, 3}));
    const CVamasBlock& second = *file->GetBlock(1);
    EXPECT_EQ(second.m_analysis_source_label, "Unknown");
    EXPECT_DOUBLE_EQ(second.m_source_energy, 1000.0);
    EXPECT_DOUBLE_EQ(second.GetSignalCollectionTime(), 2.0);  // unscanned: 6 s over 3 points
    EXPECT_EQ(Comments(second).back(), "start=no date here");
    const CVamasBlock& third = *file->GetBlock(2);
    // This block mixes two sections: its name comes from the third, while the excitation energy
    // and the values come from the fourth, whose "ref_ev= 40.81" replaced 2984.4.
    EXPECT_EQ(third.m_block_identifier, "second");
    EXPECT_EQ(third.m_analysis_source_label, "He II");
    EXPECT_DOUBLE_EQ(third.m_source_energy, 40.8);
    EXPECT_EQ(standardtest::Values(third), (std::vector<double>{10, 11, 12}));
}

// A section whose values stop short keeps 0 for the rest, and a section
// that fails is left out; both are told with the file written.
TEST(SSIFiles, SectionsReadShortOrNotAtAllAreTold)
{
    const std::string text = "file_version= 1\ntype= 0\nregions= 2\n!\n"
                             "file_version= 2\ntype= 14\nlo_be= 0\nup_be= 2\narray_size= 3\ndata=Data Array\n!\n1 x 3\n"
                             "file_version= 3\ntype= 14\n";
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string path = dir.Write("short.mrs", text);
    ASSERT_EQ(CSSIFiles(ShownReporter()).ConvertMrs(path, 0), 1);
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(standardtest::Values(*file->GetBlock(0)), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"short.mrs: line 11: the values that follow end after 1 of the region's 3 "
                                       "points: the rest are 0; region 2 was not converted: line 13: a region's "
                                       "\"file_version=\" is not 2, at the start of the line"});
}

// In each of these cases nothing can be converted, so the result is 0, the path stays as it was
// and no output file appears. Failures in the header are reported directly; where the regions
// fail, the message says that none could be read and gives the reason for the first.
TEST(SSIFiles, BadInput)
{
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } headers[] = {
        {"version", "file_version= x\n", "bad.mrs: line 1: SSI File Error: file_version"},
        {"type", "file_version= 1\ntype x\n", "bad.mrs: line 2: SSI File Error: type"},
        {"node", "file_version= 1\ntype= 2\n", "bad.mrs: line 2: SSI File: Unexpected Node Type"},
        {"regions", "file_version= 1\ntype= 0\nregions= many\n", "bad.mrs: line 3: SSI File Error: regions"},
        {"long header line", "file_version= 1\ntype= 0\n" + std::string(3000, 'x') + "\nregions= 1\n",
         "bad.mrs: line 3: a line is longer than 2047 characters"},
        {"count", "file_version= 1\ntype= 0\nregions= 2001\n",
         "bad.mrs: line 3: SSI File: Unexpected Number of Regions."},
        {"long line", "file_version= 1\ntype= 0\nregions= 1\n!\nfile_version= 2\n" + std::string(3000, 'x') + "\n",
         "bad.mrs: line 6: a line is longer than 2047 characters"},
        {"empty", "", "bad.mrs: it holds no region"},
        {"huge section", "file_version= 1\ntype= 0\nregions= 1\n!\nfile_version= 2\ntype= 11\nlo_be= 0\nup_be= 1\n"
                         "array_size= 2000000000\ndata=Data Array\n!\n1 2\n",
         "bad.mrs: no region holds data it can read; the first: line 11: the region's 2000000000 points are more than "
         "the file has characters"},
        {"version with a leading blank",
         "file_version= 1\ntype= 0\nregions= 1\n!\n file_version= 2\ntype= 11\nlo_be= 0\nup_be= 1\n"
         "array_size= 2\ndata=Data Array\n!\n1 2\n",
         "bad.mrs: no region holds data it can read; the first: line 5: a region's \"file_version=\" is not 2, at the "
         "start of the line"},
    };
    for (const auto& c : headers) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        std::string path = dir.Write("bad.mrs", c.text);
        // ConvertMrs takes the path by reference and changes it on success, so the original is
        // kept to compare with.
        const std::string input = path;
        EXPECT_EQ(CSSIFiles(ShownReporter()).ConvertMrs(path, 0), 0);
        EXPECT_EQ(path, input);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(fs::exists(dir.Path("bad.vms")));
    }
    {
        // No ".mrs" beside the ".ssi"; a region cut inside its values.
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        std::string path = dir.Path("none.ssi");
        EXPECT_EQ(CSSIFiles(ShownReporter()).ConvertSsi(path), 0);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"none.ssi: its header none.mrs cannot be opened"});
        CopySsi(dir, "short");
        path = dir.Path("short.ssi");
        // The message about none.mrs has to go before the next list is compared.
        desktop->Clear();
        EXPECT_EQ(CSSIFiles(ShownReporter()).ConvertSsi(path), 0);
        // Two messages appear: one for the region file that failed and, since no other region was
        // read, one for the whole conversion. In RegionFolderSkipsAFailedRegion, where other
        // regions remain, the first kind stands alone and the result is 1.
        EXPECT_EQ(desktop->Messages(),
                  (std::vector<std::string>{"Failed to load file:\n\n" + dir.Path("short/1.reg") +
                                                "\n\nthe region file holds fewer values than its 5 points",
                                            "short.ssi: no region file of its folder short could be read"}));
        EXPECT_FALSE(fs::exists(dir.Path("short.vms")));
        // A name without an extension is refused, even though the folder of that name and
        // short.mrs are both there.
        std::string no_extension = dir.Path("short");
        EXPECT_EQ(CSSIFiles(ShownReporter()).ConvertSsi(no_extension), 0);
    }
}

}  // namespace

// Single spectra with an eleven-line acquisition header.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"

#include <filesystem>

namespace {

std::string Header(const std::string& name, const std::string& points, const std::string& extra = "")
{
    return "Acquisition Name: " + name + "\nSpectrum Name: S1\nAcquisition Mode: FAT\n" + extra +
           "Start Energy: 290\nSpare: x\nStep Energy: 0.5\nDwell Time: 50\nSpare: y\nNumber of Points: " + points +
           "\nNumber of Scans: 4\nPrimary Energy: 1486.6\n";
}

TEST(AcquisitionFile, ReversedPointsOnAKineticScale)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    std::string path = dir.Write("spectrum.txt", Header("", "3.7") + "290 100\n290.5 200\n291 300\n");
    CInputFilter filter(settings);
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    CVamasBlock& block = *file->GetBlock(0);
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    EXPECT_EQ(y, (std::vector<double>{300, 200, 100}));
    // Each intensity stays at the kinetic energy of its own line.
    EXPECT_NEAR(x[0], 1486.6 - 291.0, 1e-9);
    EXPECT_NEAR(x[2], 1486.6 - 290.0, 1e-9);
    EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.05);
    EXPECT_EQ(block.GetNumberOfScans(), 4);
    EXPECT_EQ(block.GetBlockIdentifier(), "spectrum.txt");
    std::string species, source;
    block.GetSpeciesLabel(species);
    block.GetAnalysisSourceLabel(source);
    EXPECT_EQ(species, "spectrum");
    EXPECT_EQ(source, "Al");

    struct Case {
        const char* name;
        std::string content;
        int expected;
    };
    const Case cases[] = {
        {"extra header line", Header("a", "3", "Extra: 1\n") + "1 2\n2 3\n3 4\n", CInputFilter::kNotConverted},
        {"table shorter than its count", Header("a", "5") + "1 2\n2 3\n", CInputFilter::kNotConverted},
        {"count beyond the text", Header("a", "1e9") + "1 2\n", CInputFilter::kNotConverted},
        {"no points", Header("a", "0") + "1 2\n", CInputFilter::kBadValue},
    };
    for (const Case& c : cases) {
        std::string bad = dir.Write("bad.txt", c.content);
        CInputFilter f(settings);
        EXPECT_EQ(f.ConvertAcquisitionFile(bad), c.expected) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms"))) << c.name;
    }
}

}  // namespace

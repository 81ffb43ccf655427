// Single spectra with an eleven-line acquisition header.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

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
    // A count of 3.7 is taken as 3, and the empty acquisition name makes the block identifier fall
    // back to the file name.
    std::string path = dir.Write("spectrum.txt", Header("", "3.7") + "290 100\n290.5 200\n291 300\n");
    CInputFilter filter(settings, ShownReporter());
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
    // The dwell time is given in milliseconds and the block holds seconds: 50 / 1000 = 0.05.
    EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.05);
    EXPECT_EQ(block.GetNumberOfScans(), 4);
    EXPECT_EQ(block.GetBlockIdentifier(), "spectrum.txt");
    std::string species, source;
    block.GetSpeciesLabel(species);
    block.GetAnalysisSourceLabel(source);
    EXPECT_EQ(species, "spectrum");
    // The source label follows from the primary energy: 1486.6 eV is the aluminium K-alpha line.
    EXPECT_EQ(source, "Al");

    // A file refused says why.
    const std::string good = Header("a", "3") + "1 2\n2 3\n3 4\n";
    const auto edit = [&good](const std::string& from, const std::string& to) {
        return convtest::Replaced(good, from, to);
    };
    const struct {
        const char* name;
        std::string content;
        int expected;
        const char* why;
    } cases[] = {
        {"extra header line", Header("a", "3", "Extra: 1\n") + "1 2\n2 3\n3 4\n", CInputFilter::kNotConverted,
         "line 4 is no \"Start Energy:\" line"},
        {"a name line without its colon", edit("Spectrum Name:", "Spectrum Name"), CInputFilter::kNotConverted,
         "line 2 is no \"Spectrum Name:\" line"},
        {"a number that does not read", edit("Dwell Time: 50", "Dwell Time: long"), CInputFilter::kNotConverted,
         "line 7: the \"Dwell Time:\" value does not read as a number"},
        {"a header cut short", Header("a", "3").substr(0, 60), CInputFilter::kNotConverted,
         "the file ends after line 3, inside its eleven header lines"},
        {"a line of the table that is no pair", Header("a", "3") + "1 2\nx\n3 4\n", CInputFilter::kNotConverted,
         "line 13 of the table is not two numbers"},
        {"count beyond a table that text follows", Header("a", "1e9") + "1 2\nend\n", CInputFilter::kNotConverted,
         "its \"Number of Points:\" is more than the rest of the file can hold"},
        {"no points", Header("a", "0") + "1 2\n", CInputFilter::kBadValue,
         "line 9: \"Number of Points:\" gives 0, no count of points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = dir.Write("bad.txt", c.content);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertAcquisitionFile(bad), c.expected);
        EXPECT_EQ(f.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
}

// A count far beyond the table, which the end of the text cuts short: the
// block has the pairs there are, and nothing is allocated for the rest.
TEST(AcquisitionFile, ACountFarBeyondTheTextKeepsThePairsThereAre)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    std::string path = dir.Write("count.txt", Header("", "1e9") + "290 100\n290.5 200\n");
    CInputFilter filter(settings, ShownReporter());
    // The same count is refused above when the word "end" follows the pairs. Here the text simply
    // runs out, so the count drops to the 2 pairs read and a warning is left.
    ASSERT_EQ(filter.ConvertAcquisitionFile(path), CInputFilter::kConverted);
    EXPECT_EQ(filter.m_warning_text,
              "its \"Number of Points:\" gives 1000000000 points; the table has the 2 the file holds");
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    EXPECT_EQ(y, (std::vector<double>{200, 100}));
    EXPECT_NEAR(x[0], 1486.6 - 290.5, 1e-9);
}

// A table that the end of the text cuts short keeps the values read before
// the cut, at their own energies; the points not read are 0.
TEST(AcquisitionFile, ATableCutShortKeepsTheValuesReadBeforeTheCut)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    struct Case {
        const char* name;
        std::string table;
        std::string warning;
    };
    const std::string cut = "the file ends inside the table, after 2 of its 5 points; the rest are 0";
    const Case cases[] = {
        {"after two rows", "290 100\n290.5 200\n", cut},
        {"inside the third row", "290 100\n290.5 200\n291", cut},
        {"before blank lines", "290 100\n290.5 200\n\n \r\n", cut},
        {"in a last row without its line end", "290 100\n290.5 200",
         cut + "; line 13, the last, has no line end: the file may be cut inside its last value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("cut.txt", Header("", "5") + c.table);
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
        EXPECT_EQ(filter.m_warning_text, c.warning);
        auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        std::vector<double> x, y;
        convtest::BlockXY(*file->GetBlock(0), x, y);
        // Row p of the file, counted from 0, lands at index 4 - p. The three rows not read are
        // therefore the zeros at the front, and 100 and 200 stay at indices 4 and 3.
        EXPECT_EQ(y, (std::vector<double>{0, 0, 0, 200, 100}));
        ASSERT_EQ(x.size(), 5u);
        EXPECT_NEAR(x[3], 1486.6 - 290.5, 1e-9);
        EXPECT_NEAR(x[4], 1486.6 - 290.0, 1e-9);
    }
}

}  // namespace

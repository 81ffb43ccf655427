// Projected density-of-states tables.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <filesystem>

namespace {

TEST(ProjectedDos, OneBlockPerProjectionAndSpin)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    struct Case {
        const char* name;
        std::string content;
        int blocks;
    };
    const Case cases[] = {
        {"one spin", " # NEPTS 3 NPROJ 2 NSPIN 1\n#\n#\n@ YAXIS LABEL \"DOS\"\n-0.5 1 2\n-0.4 3\n 4\n-0.3 5 6\n", 2},
        {"two spins", " # NEPTS 3 NPROJ 2 NSPIN 2\n#\n#\n#\n-0.5 1 2\n-0.4 3 4\n-0.3 5 6\n# spin 2\n"
                      "-0.5 7 8\n-0.4 9 10\n-0.3 11 12\n", 4},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("dos.dat", c.content);
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted) << c.name;
        auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file) << c.name;
        ASSERT_EQ(file->GetNumberOfBlocks(), c.blocks) << c.name;
        std::vector<double> x, y;
        convtest::BlockXY(*file->GetBlock(1), x, y);
        ASSERT_EQ(x.size(), 3u);
        EXPECT_NEAR(x[0], -13.606, 1e-9) << c.name;
        EXPECT_NEAR(x[1] - x[0], 2.7212, 1e-9) << c.name;
        EXPECT_EQ(y, (std::vector<double>{2, 4, 6})) << c.name;
        std::string transition;
        file->GetBlock(1)->GetTransitionLabel(transition);
        EXPECT_EQ(transition, "2");
        if (c.blocks == 4) {
            convtest::BlockXY(*file->GetBlock(3), x, y);
            EXPECT_EQ(y, (std::vector<double>{8, 10, 12}));
        } else {
            std::string label;
            e_units units = kUnitsDimensionless;
            file->GetBlock(0)->GetCorrespondingVariable(0, label, units);
            EXPECT_EQ(label.substr(label.find_first_not_of(' ')), "DOS");
        }
        EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 0.0);
    }
    // A file refused says why.
    const struct {
        const char* text;
        int expected;
        const char* why;
    } bad[] = {
        {"# NEPTS three\n#\n#\n#\n1 2\n", CInputFilter::kNotConverted,
         "line 1 does not read as \"# NEPTS <points> NPROJ <projections> NSPIN <spins>\""},
        {" # NEPTS 3 NPROJ 2 NSPIN 1\n#\n#\n", CInputFilter::kNotConverted, "the file ends inside its four header lines"},
        {" # NEPTS 3 NPROJ 0 NSPIN 1\n#\n#\n#\n1 2\n", CInputFilter::kNotConverted,
         "line 1 gives 0 projections (\"NPROJ\")"},
        {" # NEPTS 3 NPROJ 2 NSPIN 0\n#\n#\n#\n1 2\n", CInputFilter::kNotConverted, "line 1 gives 0 spins (\"NSPIN\")"},
        {" # NEPTS 3 NPROJ 6000 NSPIN 2\n#\n#\n#\n1 2\n", CInputFilter::kNotConverted,
         "line 1 gives 6000 projections of 2 spins, more than the 10000 blocks it converts"},
        {" # NEPTS 200000 NPROJ 1 NSPIN 1\n#\n#\n#\n1 2\n", CInputFilter::kNotConverted,
         "line 1 gives 200000 points (\"NEPTS\"); 1 to 100000 convert"},
        {" # NEPTS 100000 NPROJ 10000 NSPIN 1\n#\n#\n#\n1 2\n", CInputFilter::kNotConverted,
         "line 1 gives 100000 points of 10000 projections, more values than the rest of the file holds"},
        {" # NEPTS 3 NPROJ 2 NSPIN 1\n#\n#\n#\n-0.5 1 2\n-0.4 3\n", CInputFilter::kNotConverted,
         "the file ends inside the table, at point 2 of spin 1"},
        {" # NEPTS 2 NPROJ 2 NSPIN 1\n#\n#\n#\n-0.5 1 2\n-0.4 3 x\n", CInputFilter::kNotConverted,
         "line 6: the value of projection 2 at point 2 of spin 1 does not read as a number"},
        {" # NEPTS 2 NPROJ 1 NSPIN 2\n#\n#\n#\n-0.5 1\n-0.4 3\n# spin 2\n-0.5 x\n-0.4 3\n",
         CInputFilter::kNotConverted, "line 8: the value of projection 1 at point 1 of spin 2 does not read as a number"},
        {" # NEPTS 2 NPROJ 1 NSPIN 2\n#\n#\n#\n-0.5 1\n-0.4 3\n# spin 2\n", CInputFilter::kNotConverted,
         "the file ends inside the table, at point 1 of spin 2"},
        {" # NEPTS 1 NPROJ 1 NSPIN 2\n#\n#\n#\n-0.5 1\n", CInputFilter::kNoVamas,
         "the file ends before the table of spin 2"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        std::string path = dir.Write("bad.dat", c.text);
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertProjectedDos(path), c.expected);
        EXPECT_EQ(filter.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.dat.vms")));
    }
}

}  // namespace

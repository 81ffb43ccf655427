/*
 * Checks what CCustomReport does with the tags on regions and components: deriving a units text,
 * grouping item names into sum formulas, and writing new tags to the selected blocks. Each test
 * builds its own file, wraps a selection in a CQuantRowCollector and passes that to the static
 * functions. SetTags works on the blocks themselves, so its effect is read back from the file and
 * not from the rows.
 */
#include "quant_report/QuantReportFixture.h"

#include "quant_report/CustomReport.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace quant_report_test;

TEST(QuantTags, UnitsText)
{
    CScopedSettings settings;
    struct Case {
        std::vector<std::string> tags;
        int mode;
        const char* units;
    };
    // Mode 2 needs one tag shared by all regions; an untagged region or a block without regions
    // counts as mixed. Some tags are translated into a units text, while others such as fwhm
    // appear as they are. Mode 0 ignores the tags.
    const std::vector<Case> cases = {
        {{"%mass", "%mass"}, 2, " [DaltonsCPSeV]"},
        {{"binding"}, 2, " [Energy (Binding eV)]"},
        {{"fwhm", "fwhm"}, 2, " [fwhm]"},
        {{"%mass", "NoTag"}, 2, " Mixed TAGs in Selection"},
        {{}, 2, " Mixed TAGs in Selection"},
        {{"%mass"}, 0, "  TAG"},
    };
    for (const Case& c : cases) {
        std::vector<RegionSpec> regions;
        for (const std::string& tag : c.tags)
            regions.push_back({"R" + tag, 1.0, 1.0, 100.0, 0.0, 0.0, tag});
        auto file = MakeFile({regions});
        CQuantRowCollector rows(Select(file.get(), {{0}}));
        EXPECT_EQ(CCustomReport::UnitsText(rows, c.mode), c.units);
    }
}

TEST(QuantTags, TagSumsOfTheFirstSelectedLine)
{
    CScopedSettings settings;
    auto file = MakeFile({{{"C 1s", 1.0, 1.0, 1200.0, 0.0, 0.0, "carbon"}, {"N 1s", 1.0, 1.0, 1100.0}},
                          {{"O 1s", 1.0, 1.0, 950.0, 0.0, 0.0, "oxygen"}}},
                         {{{"C-O", 1.0, 1.0, 1201.0, 0.0, 0.0, "carbon"}}});
    // The leading empty line is passed over and line {0} is used. Line {1} is not reached, so
    // "oxygen" never appears in the table.
    CQuantRowCollector rows(Select(file.get(), {{}, {0}, {1}}));
    ReportTable table;
    ASSERT_TRUE(CCustomReport::BuildTagSumFormulas(rows, 0, table));
    EXPECT_EQ(table.names, (std::vector<std::string>{"carbon"}));
    // Items with the same tag are joined into one sum, regions before components, and the untagged
    // N 1s is left out. Mode 2 below keeps the components only.
    EXPECT_EQ(table.formulas, (std::vector<std::string>{"C 1s + C-O"}));
    ASSERT_TRUE(CCustomReport::BuildTagSumFormulas(rows, 2, table));
    EXPECT_EQ(table.formulas, (std::vector<std::string>{"C-O"}));
    CQuantRowCollector none(Select(file.get(), {{}}));
    EXPECT_FALSE(CCustomReport::BuildTagSumFormulas(none, 0, table));
}

TEST(QuantTags, SetTags)
{
    CScopedSettings settings;
    auto file = MakeFile({{{"C 1s", 1.0, 1.0, 1200.0}}, {{"O 1s", 1.0, 1.0, 950.0}}},
                         {{{"C-O", 1.0, 1.0, 1201.0}}});
    file->GetBlock(0)->SetSpeciesLabel("C");
    file->GetBlock(0)->SetTransitionLabel("1s");
    file->GetBlock(1)->SetSpeciesLabel("");
    file->GetBlock(1)->SetTransitionLabel("");
    CQuantRowCollector rows(Select(file.get(), {{0, 1}}));
    // This text is a keyword: each block supplies its own tag from its species and transition
    // labels. The flags choose regions and components in that order, so the component below keeps
    // its tag.
    EXPECT_EQ(CCustomReport::SetTags(rows, "element/transition", true, false), 2);
    EXPECT_EQ(file->GetBlock(0)->GetRegion(0)->GetTag(), "C 1s");
    EXPECT_EQ(file->GetBlock(1)->GetRegion(0)->GetTag(), "");  // no labels: empty, not NoTag
    EXPECT_EQ(file->GetBlock(0)->GetComponent(0)->GetTag(), "NoTag");
    CCustomReport::SetTags(rows, "", true, true);
    EXPECT_EQ(file->GetBlock(0)->GetRegion(0)->GetTag(), "NoTag");
    // Only builds the text of the question; it takes no rows and changes no tags.
    EXPECT_EQ(CCustomReport::SetTagsQuestion("", true, false),
              "Update TAG fields in Selected VAMAS Blocks in Active File with:   \n\n\"\"\n\n"
              "Update REGIONS only.\n\nContinue?");
}

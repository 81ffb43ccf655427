/*
 * Checks how the text of a quantification table layout turns into a list of column codes, and how
 * a layout is loaded from the default file of a given kind. Parsing is tried on plain strings,
 * loading on files in a temporary folder. A load succeeds only if the file yields at least one
 * code.
 */
#include "reports/QuantTableLayout.h"

#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(QuantTableLayout, KeywordLines)
{
    struct Case {
        std::string text;
        std::vector<int> codes;
    };
    // A keyword must fill its line, apart from surrounding blanks, and case does not matter.
    // "CONCENTRATION ERROR_BAR" thus matches neither of its words, and unknown lines are skipped.
    const Case cases[] = {
        {"  name\nConcentration\r\nRAW_AREA\n", {1, 6, 29}},
        {"MASS_CONC\nMASS\nAREA\nRAW_AREA\nPERCENT_AREA\n", {23, 22, 4, 29, 43}},
        {"CONCENTRATION ERROR_BAR\nCONCENTRATION\nERROR_BAR\n", {6, 7}},
        {"// comment\n\nNAMES\nNO_QUANT_ITEMS\nfwhm_error_bar\n", {57}},
        // The last line counts also without a line feed.
        {"NAME\nAREA", {1, 4}},
        // A line of 1024 characters ends the reading.
        {"NAME\n" + std::string(1024, ' ') + "\nAREA\n", {1}},
        {"NAME\n" + std::string(1023, ' ') + "\nAREA\n", {1, 4}},
    };
    for (const Case& c : cases) {
        std::vector<int> codes;
        CQuantTableLayout::Parse(c.text, codes);
        EXPECT_EQ(codes, c.codes) << c.text.substr(0, 40);
    }
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "AREA\n";
    std::vector<int> codes;
    CQuantTableLayout::Parse(many, codes);
    // Repeated keywords are all kept, but the list stops at 100 codes.
    EXPECT_EQ(codes.size(), 100u);
}

TEST(QuantTableLayout, DefaultFilesByKind)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    dir.Write("RegionQuantTable.txt", "NAME\nAREA\n");
    dir.Write("ComponentQuantTable.txt", "nothing here\n");
    // The old code must vanish: a load replaces the list, and a failed one leaves it empty.
    std::vector<int> codes = {9};
    EXPECT_TRUE(CQuantTableLayout::Load(codes, 5, dir.Path("")));
    EXPECT_EQ(codes, (std::vector<int>{1, 4}));
    EXPECT_FALSE(CQuantTableLayout::Load(codes, 1, dir.Path("")));
    EXPECT_TRUE(codes.empty());
    EXPECT_FALSE(CQuantTableLayout::Load(codes, 2, dir.Path("")));  // missing file
    EXPECT_FALSE(CQuantTableLayout::Load(codes, 0, ""));
    EXPECT_STREQ(CQuantTableLayout::DefaultFileName(3), "CombineWithTagsQuantTable.txt");
    EXPECT_TRUE(desktop->Calls().empty());  // no "QuantTables" folder: no browser shown
}

/*
 * Checks the tables that put the quantification results of several open files into one
 * tab-separated text. A fixture builds two small files in memory, and Browsers turns lists of
 * block indices into one OpenBrowser per file. Each test hands these to a CAllFilesReport
 * function, then checks the returned flag and the text it filled in, often character by character,
 * so tabs and line ends are part of what is fixed here.
 */
#include "quant_report/QuantReportFixture.h"

#include "quant_report/AllFilesReport.h"
#include "quant_report/ReportText.h"
#include "quant_report/StandardReportColumns.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace quant_report_test;

namespace {

class AllFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With ordering by position off, the tables below expect C 1s before O 1s, although O 1s
        // is the first region of each block.
        settings.m_order_by_position = false;
        // Area 300 over a sensitivity factor of 3 gives 100, equal to the C 1s value of 100 / 1,
        // hence 50 % each.
        first = MakeFile({{{"O 1s", 300.0, 3.0, 950.0}, {"C 1s", 100.0, 1.0, 1200.0}}});
        // The second block has O 1s alone, so its names differ from the block before and it needs
        // a heading of its own, with 100 % for its intensity of 50.
        second = MakeFile({{{"O 1s", 100.0, 1.0, 950.0}, {"C 1s", 100.0, 1.0, 1200.0}}, {{"O 1s", 50.0, 1.0, 950.0}}});
        first->SetFileDescription("first");
        // Only a path is set here, and the rows of this file are expected to carry it as their
        // label.
        second->SetPath("/data/second.vms");
    }
    std::vector<OpenBrowser> Browsers(const std::vector<std::vector<int>>& first_lines,
                                      const std::vector<std::vector<int>>& second_lines)
    {
        std::vector<OpenBrowser> browsers(2);
        browsers[0].selection = Select(first.get(), first_lines);
        browsers[1].selection = Select(second.get(), second_lines);
        return browsers;
    }
    // Declared before the files, so the settings are constructed first and destroyed last.
    CScopedSettings settings;
    std::unique_ptr<CVamasFile> first, second;
};

}  // namespace

TEST_F(AllFiles, OneHeadingForTheSameNamesAcrossFiles)
{
    std::string text;
    ASSERT_TRUE(CAllFilesReport::Concentration(Browsers({{0}}, {{0}, {1}}), 1, text));
    EXPECT_EQ(text,
              "\r\n\t\t\tAtomic Concentration [%]\t\t\tIntensity [CPSeV] (RSF Adjusted)\r\n\r\n"
              "\tCycle\tVariable\tC 1s\tO 1s\t\tC 1s\tO 1s\t\r\n"
              "first\t1\t0\t50\t50\t\t100\t100\t\r\n"
              "/data/second.vms\t1\t0\t50\t50\t\t100\t100\t\r\n"
              "\r\n\t\t\tAtomic Concentration [%]\t\tIntensity [CPSeV] (RSF Adjusted)\r\n\r\n"
              "\tCycle\tVariable\tO 1s\t\tO 1s\t\r\n"
              "/data/second.vms\t2\t0\t100\t\t50\t\r\n");
}

TEST_F(AllFiles, LabelsWithTabsIndentTheHeading)
{
    // A label with two tabs fills three columns, so both heading lines need two more leading tabs:
    // five instead of three before the title, three instead of one before Cycle.
    first->SetFileDescription("a\tb\tc");
    std::string text;
    ASSERT_TRUE(CAllFilesReport::Separated(Browsers({{0}}, {}), 1, CONCENTRATION, "Atomic Concentration [%]", text, 0));
    const std::size_t heading = text.find("\r\n\t\t\t\t\tAtomic Concentration [%]\r\n\r\n\t\t\tCycle\tVariable\tC 1s\tO 1s\t\t\r\n");
    EXPECT_NE(heading, std::string::npos) << text;
    EXPECT_NE(text.find("a\tb\tc\t1\t0\t50\t50\t\r\n"), std::string::npos) << text;
}

TEST_F(AllFiles, RefusalsKeepWhatWasWritten)
{
    std::string text = "old";
    EXPECT_FALSE(CAllFilesReport::Concentration(Browsers({{0}}, {}), 4, text));
    // The old text is gone even though the call was refused.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(CAllFilesReport::RawArea(Browsers({}, {}), 1, text, 0));
    EXPECT_EQ(text, qx::report::ReportDateLine(0));  // nothing selected: the date line alone
    std::vector<OpenBrowser> browsers = Browsers({{0}}, {{0}});
    browsers[1].has_spectrum_view = false;
    EXPECT_FALSE(CAllFilesReport::Concentration(browsers, 1, text));
    EXPECT_NE(text.find("first\t1"), std::string::npos);  // the first file was written
    EXPECT_FALSE(CAllFilesReport::AsBlocks(Browsers({{0}}, {}), 4, CONCENTRATION, "x", text));
}

TEST_F(AllFiles, RawAreaColumns)
{
    std::string text;
    ASSERT_TRUE(CAllFilesReport::RawArea(Browsers({{0}}, {}), 1, text, 0));
    EXPECT_NE(text.find("\tRaw Area [CPSeV]\r\n"), std::string::npos);
    // The percentages still come from the corrected areas (100 and 100), while the right-hand
    // group shows the raw 100 and 300.
    EXPECT_NE(text.find("first\t1\t0\t50\t50\t\t100\t300\t\r\n"), std::string::npos) << text;
}

TEST_F(AllFiles, PerBlockTable)
{
    // The labels run against the block order, O on block 0 and C on block 1, so that sorting by
    // label shows in the output.
    second->GetBlock(0)->SetSpeciesLabel("O");
    second->GetBlock(0)->SetTransitionLabel("1s");
    second->GetBlock(1)->SetSpeciesLabel("C");
    second->GetBlock(1)->SetTransitionLabel("1s");
    std::string text;
    // Concentrations leave out the block with one region; raw areas list it.
    ASSERT_TRUE(CAllFilesReport::AsBlocks(Browsers({}, {{0, 1}}), 1, CONCENTRATION, "Atomic Concentration [%]", text));
    // Every browser visited writes its path and description lines.
    EXPECT_EQ(text, "\r\n\r\nfirst\r\n\r\n/data/second.vms\r\n\r\nBased on VAMAS Blocks\tRegions Only\r\nReport Results\tAtomic Concentration [%]\r\n"
                    "VB Index\tElement/Transition\tVariable\tSample Id\tC 1s\tO 1s\t\r\n"
                    "vb0\tO 1s\t0\tsample 0\t50\t50\t\r\n");
    ASSERT_TRUE(CAllFilesReport::AsBlocks(Browsers({}, {{0, 1}}), 1, RAW_AREA, "Raw Area [CPSeV]", text));
    // Sorted by species and transition: C 1s (block 1) first.
    EXPECT_LT(text.find("vb1\tC 1s"), text.find("vb0\tO 1s")) << text;
}

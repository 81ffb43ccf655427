// The file browser's listing: names sorted by bytes, descriptions from the
// first 60 lines of each file, click numbering, display texts.
#include "browser/dialogs/FileInfoList.h"
#include "browser/dialogs/FileInfoListing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Checks the dialog's listing and its click numbering apart from the dialog. ListFolder takes a
// folder and name patterns, sorts the matching files and reads a description from the head of
// each; GetCellText then gives the texts by row and column, with column 0 for the name.
// CFileInfoList keeps its own count of clicks, independent of the files. Byte order puts "UP.VMS"
// before "a.vms".
TEST(FileInfoListing, ListsSortedNamesOfTheModesPatternsSkippingFolders)
{
    qxtest::CTempDir dir;
    for (const char* name : {"b.vms", "A.vms", "a.vms", "x.spe", "y.pro", "c.ang", "notes.txt", "UP.VMS"})
        dir.Write(name, "");
    std::filesystem::create_directory(dir.Path("folder.vms"));
    CFileInfoListing listing;
    listing.ListFolder(dir.Path(""), CFileInfoListing::ModePatterns(1));
    EXPECT_EQ(listing.m_file_names, (std::vector<std::string>{"A.vms", "UP.VMS", "a.vms", "b.vms"}));
    EXPECT_EQ(listing.GetRowCount(), 4);
    listing.ListFolder(dir.Path(""), CFileInfoListing::ModePatterns(0));
    EXPECT_EQ(listing.m_file_names, (std::vector<std::string>{"c.ang", "x.spe", "y.pro"}));

    // A missing folder lists nothing.
    listing.ListFolder(dir.Path("missing"), CFileInfoListing::ModePatterns(1));
    EXPECT_EQ(listing.GetRowCount(), 0);
    EXPECT_EQ(listing.GetCellText(0, 0), "");
}

TEST(FileInfoListing, DescriptionsFromTheHeadOfEachFile)
{
    qxtest::CTempDir dir;
    // Covers the header rules: a leading number and outer spaces are dropped, an empty value adds
    // nothing, region lines give their third field, keys are case-sensitive, and reading stops at
    // EOFH.
    dir.Write("multipak.spe", "SOFH\r\nFileDesc: depth profile  \r\nSpatialAreaDesc: 1 Centre of sample\r\n"
                              "SpatialAreaDesc:    \r\nSpectralRegDef: 1 1 Su1s 6 0 1\r\nSpectralRegDef: 2 2 C1s 6 0 1\r\n"
                              "PlatenDesc: plate 3\r\nfiledesc: lower case\r\nEOFH\r\nFileDesc: after the header\r\n");
    std::string late;
    for (int i = 0; i < 60; ++i)
        late += "line\n";
    dir.Write("late.spe", late + "FileDesc: on line 61\n");
    dir.Write("stop.spe", "EOFH FileDesc: same line\n");
    std::string long_line(5000, 'x');
    long_line += "\nFileDesc: after a long line\n";
    dir.Write("long.spe", long_line);
    dir.Write("last.spe", "FileDesc: no line end");
    CFileInfoListing listing;
    listing.ListFolder(dir.Path(""), {"*.spe"});
    ASSERT_EQ(listing.m_file_names,
              (std::vector<std::string>{"last.spe", "late.spe", "long.spe", "multipak.spe", "stop.spe"}));
    EXPECT_EQ(listing.GetCellText(3, 0), "multipak.spe");
    EXPECT_EQ(listing.GetCellText(3, 1), "[Centre of sample] ");
    EXPECT_EQ(listing.GetCellText(3, 2), "[Su1s] [C1s] ");
    EXPECT_EQ(listing.GetCellText(3, 3), "[depth profile] ");
    EXPECT_EQ(listing.GetCellText(3, 4), "[plate 3] ");
    EXPECT_EQ(listing.GetCellText(3, 5), "");
    EXPECT_EQ(listing.GetCellText(0, 3), "[no line end] ");
    for (int row : {1, 2, 4})
        EXPECT_EQ(listing.GetCellText(row, 3), "") << row;

    // The rows are 0 to 4, so 5 is refused with 0. A listed file that has vanished still gives 1,
    // but its old texts are cleared.
    EXPECT_EQ(listing.ReadFileDescriptions(5), 0);
    listing.m_file_names[0] = "gone.spe";
    EXPECT_EQ(listing.ReadFileDescriptions(0), 1);
    EXPECT_EQ(listing.GetCellText(0, 3), "");
}

TEST(FileInfoListing, DisplayTextsAndClickNumbers)
{
    EXPECT_EQ(CFileInfoListing::DisplayText(""), " ");
    EXPECT_EQ(CFileInfoListing::DisplayText(std::string(1023, 'a')).size(), 1023u);
    // The cut text has 1019 + 3 = 1022 characters, not 1023.
    const std::string cut = CFileInfoListing::DisplayText(std::string(1024, 'a'));
    std::string expected(1019, 'a');
    expected += "...";
    EXPECT_EQ(cut, expected);

    CFileInfoList list;
    list.Fill(8);
    list.OnClick(3, {3});
    EXPECT_EQ(list.GetSelectionNumber(3), 1);
    // Clicking row 3 again renumbers it from 1 to 2. The next click extends the selection: row 3
    // keeps 2, and the three new rows share 3.
    list.OnClick(3, {3});
    list.OnClick(6, {3, 4, 5, 6});
    EXPECT_EQ(list.GetSelectionNumber(3), 2);
    for (int row : {4, 5, 6})
        EXPECT_EQ(list.GetSelectionNumber(row), 3) << row;
    EXPECT_EQ(list.GetSelectionNumber(0), -1);
    EXPECT_EQ(list.GetSelectionNumber(8), -1);
    // A refill clears the numbers but the count goes on.
    list.Fill(2);
    EXPECT_EQ(list.GetSelectionNumber(1), -1);
    list.OnClick(1, {1});
    EXPECT_EQ(list.GetSelectionNumber(1), 4);
    EXPECT_EQ(CFileInfoList::ColumnWidth(500, 0), 500);
    // Plain division would give 500 / 20 = 25.
    EXPECT_EQ(CFileInfoList::ColumnWidth(500, 20), 50);
}

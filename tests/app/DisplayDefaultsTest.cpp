/*
 * Checks how the application reads its display settings from text files and writes them back. Each
 * test builds a DisplayFolders, whose help path tells the application where the two sets of files
 * lie, then calls ReadDisplayDefaults or WriteDisplayDefaults and compares the tables or the
 * files. The argument of a read picks the set, and m_alt_display_loaded remembers the choice for a
 * later write, which asks before it updates the other set. The order of reads and writes within a
 * test therefore matters.
 */
#include "app/QuorXPSApp.h"
#include "platform/DesktopReporter.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps each "\r\n" as two characters, which the substring lengths in the round-trip
// test count on. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An application rooted at a temporary data folder with both display sets.
struct DisplayFolders {
    // Must stay the first member: def and alt are built from it, and members are initialised in
    // the order they are declared.
    qxtest::CTempDir temp;
    std::string def = temp.Path("QuorXPS.DEF");
    std::string alt = temp.Path("QuorXPS_ALT_Display.DEF");
    CQuorXPSApp app;
    DisplayFolders()
    {
        fs::create_directories(def);
        fs::create_directories(alt);
        // The help file itself is never created; only its path matters, since the display folders
        // are looked for beside it. The upper-case extension is accepted here.
        app.SetHelpPath(temp.Path("QuorXPS.HLP"));
    }
    void Write(const std::string& dir, const char* name, const std::string& text) const
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the application reads it.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
};

TEST(DisplayDefaults, ColourFilesFillTheTablesByValidLines)
{
    DisplayFolders f;
    // The file below has only three usable lines, so the fourth entry must come through the read
    // unchanged.
    const qx::COLORREF kept = f.app.m_spectra_colours[3];
    // Each number keeps only its low byte: 300 becomes 300 - 256 = 44 and -1 becomes 255.
    f.Write(f.def, "Spectra.txt", " RGB(1,2,3)\r\nRGB(9, 9)\r\n RGB( 300 , -1 , 7 )\nxyz 4,5,6\r\n");
    // 20 valid lines: 16 entries, the rest ignored.
    std::string twenty;
    // The reds run from 100 to 119, so entry 15 must hold 115 if reading stops when the table is
    // full.
    for (int i = 0; i < 20; ++i)
        twenty += qx::Format(" RGB(%d,0,0)\r\n", i + 100);
    f.Write(f.def, "ResidualColours.txt", twenty);
    // Here the position of a line picks the colour, so the empty third line still uses up its
    // place and the fourth line reaches the tile background. Text after the bracket is ignored.
    f.Write(f.def, "MiscColours.txt", " RGB(1,1,1) 3D Fill Colour\r\n RGB(2,2,2)\r\n\r\n RGB(4,4,4)\r\n");
    const qx::COLORREF background = f.app.m_3d_background_colour;
    // Cleared first, so that the blue found afterwards can only have been set by the read.
    f.app.m_region_limit_colours.fill(0);
    f.app.m_emf_fixed_size = true;

    f.app.ReadDisplayDefaults(0);
    EXPECT_EQ(f.app.m_spectra_colours[0], qx::RGB(1, 2, 3));
    EXPECT_EQ(f.app.m_spectra_colours[1], qx::RGB(44, 255, 7));  // the two-number line uses no entry
    EXPECT_EQ(f.app.m_spectra_colours[2], qx::RGB(4, 5, 6));     // read from the fourth character
    EXPECT_EQ(f.app.m_spectra_colours[3], kept);
    EXPECT_EQ(f.app.m_residual_colours[15], qx::RGB(115, 0, 0));
    EXPECT_EQ(f.app.m_3d_fill_colour, qx::RGB(1, 1, 1));
    EXPECT_EQ(f.app.m_region_colour, qx::RGB(2, 2, 2));
    EXPECT_EQ(f.app.m_3d_background_colour, background);  // empty line: unchanged
    EXPECT_EQ(f.app.m_tile_background_colour, qx::RGB(4, 4, 4));
    // A missing region-limit file gives the blue default.
    EXPECT_EQ(f.app.m_region_limit_colours[9], qx::RGB(72, 72, 255));
    EXPECT_FALSE(f.app.m_emf_fixed_size);
    EXPECT_FALSE(f.app.m_alt_display_loaded);
}

TEST(DisplayDefaults, SymbolListSkipsShapesOutOfRange)
{
    DisplayFolders f;
    // Shapes run from 0 to 15, so 16 and -1 are dropped without using an entry, and 5, 7 and 9
    // move up into the first three. The word before the number is not checked, so "abcde 9"
    // counts. Entry 3 is left at 3.
    f.Write(f.def, "SymbolList.txt", "SYMBOL 5\r\nSYMBOL 16\r\nSYMBOL -1\r\nSYMBOL 7\r\nabcde 9\r\n");
    f.app.ReadDisplayDefaults(0);
    EXPECT_EQ(f.app.m_symbol_shapes[0], 5);
    EXPECT_EQ(f.app.m_symbol_shapes[1], 7);
    EXPECT_EQ(f.app.m_symbol_shapes[2], 9);
    EXPECT_EQ(f.app.m_symbol_shapes[3], 3);
}

// Mode 1 reads the alternate folder; mode 2 reads the default folder and the start-up files as
// well.
TEST(DisplayDefaults, ReadModesChooseTheFolderAndTheStartUpFiles)
{
    DisplayFolders f;
    f.Write(f.def, "Spectra.txt", " RGB(10,10,10)\r\n");
    f.Write(f.alt, "Spectra.txt", " RGB(20,20,20)\r\n");
    // The "%s" must come back as plain text, and so must the outer spaces; only the first line is
    // kept.
    f.Write(f.def, "PrintFootNote.txt", "  Lab 3: %s  \r\nsecond\r\n");
    f.Write(f.def, "ParameterFile.txt", "chisq loop limit = 11\r\n");
    f.Write(f.def, "CurrentDir.txt", "  /nonexistent/quorxps-start  \r\n");
    const fs::path cwd = fs::current_path();

    // The start-up files lie only in the default folder, so the footnote is still a single space
    // and the loop limit still 3 after this read.
    f.app.ReadDisplayDefaults(1);
    EXPECT_EQ(f.app.m_spectra_colours[0], qx::RGB(20, 20, 20));
    EXPECT_TRUE(f.app.m_alt_display_loaded);
    EXPECT_EQ(f.app.m_print_footnote, " ");
    EXPECT_EQ(f.app.m_chisq_loop_limit, 3);

    f.app.ReadDisplayDefaults(2);
    EXPECT_EQ(f.app.m_spectra_colours[0], qx::RGB(10, 10, 10));
    EXPECT_FALSE(f.app.m_alt_display_loaded);
    EXPECT_EQ(f.app.m_print_footnote, "  Lab 3: %s  ");
    EXPECT_EQ(f.app.m_chisq_loop_limit, 11);
    // The folder name is trimmed, unlike the footnote, and is stored even though the folder does
    // not exist.
    EXPECT_EQ(f.app.m_default_directory, "/nonexistent/quorxps-start");
    EXPECT_EQ(fs::current_path(), cwd);  // a folder that does not exist is not entered

    // Any other extension than ".hlp": nothing is read, the fixed size still clears.
    f.app.SetHelpPath(f.temp.Path("QuorXPS.exe"));
    f.app.m_emf_fixed_size = true;
    // Spectra.txt still holds RGB(10,10,10), so a zero that survives shows the file was not read.
    f.app.m_spectra_colours[0] = 0;
    f.app.ReadDisplayDefaults(0);
    EXPECT_EQ(f.app.m_spectra_colours[0], 0u);
    EXPECT_FALSE(f.app.m_emf_fixed_size);
}

TEST(DisplayDefaults, ColourGroupRoundTrip)
{
    DisplayFolders f;
    for (int i = 0; i < 16; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Three different channels per colour reveal a swapped order, for example RGB(1,2,254) for
        // entry 1. The other tables each use their own pattern, so a table written to the wrong
        // file shows as well.
        f.app.m_spectra_colours[k] = qx::RGB(i, 2 * i, 255 - i);
        f.app.m_background_colours[k] = qx::RGB(i, 1, 1);
        f.app.m_component_colours[k] = qx::RGB(1, i, 1);
        f.app.m_residual_colours[k] = qx::RGB(1, 1, i);
        f.app.m_envelope_colours[k] = qx::RGB(i, i, 1);
        f.app.m_region_limit_colours[k] = qx::RGB(1, i, i);
        // Descending shapes differ from the values the table starts with, such as 12 instead of 3
        // in entry 3.
        f.app.m_symbol_shapes[k] = 15 - i;
    }
    f.app.m_browser_background_colour = qx::RGB(7, 8, 9);
    f.app.m_selection_colours[9] = qx::RGB(90, 91, 92);
    // The first flag selects the colour and symbol files and the last one the alternate folder; a
    // result of 1 means written.
    EXPECT_EQ(f.app.WriteDisplayDefaults(true, false, false, false, false), 1);
    EXPECT_EQ(ReadText(f.def + "/SymbolList.txt").substr(0, 20), "SYMBOL 15\r\nSYMBOL 14");
    EXPECT_EQ(ReadText(f.def + "/Spectra.txt").substr(0, 27), " RGB(0,0,255)\r\n RGB(1,2,254");
    const std::string misc = ReadText(f.def + "/MiscColours.txt");
    EXPECT_NE(misc.find(" RGB(7,8,9) Right Pane Scrolled List Background Colour\r\n"), std::string::npos);
    EXPECT_NE(misc.find(" RGB(90,91,92) Right Pane Edit Mode Background Colour\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(f.def + "/Settings.txt"));  // other groups not written

    // A second application has none of the values set above, so whatever matches below must have
    // come through the files.
    CQuorXPSApp fresh;
    fresh.SetHelpPath(f.app.GetHelpPath());
    fresh.ReadDisplayDefaults(0);
    EXPECT_EQ(fresh.m_spectra_colours, f.app.m_spectra_colours);
    EXPECT_EQ(fresh.m_background_colours, f.app.m_background_colours);
    EXPECT_EQ(fresh.m_component_colours, f.app.m_component_colours);
    EXPECT_EQ(fresh.m_residual_colours, f.app.m_residual_colours);
    EXPECT_EQ(fresh.m_envelope_colours, f.app.m_envelope_colours);
    EXPECT_EQ(fresh.m_region_limit_colours, f.app.m_region_limit_colours);
    EXPECT_EQ(fresh.m_symbol_shapes, f.app.m_symbol_shapes);
    EXPECT_EQ(fresh.m_selection_colours, f.app.m_selection_colours);
    EXPECT_EQ(fresh.m_browser_background_colour, qx::RGB(7, 8, 9));
}

TEST(DisplayDefaults, WritingOverTheOtherSetAsksFirst)
{
    qx::CHeadlessDesktopScope desktop;
    qx::CDesktopReporter shown;
    DisplayFolders f;
    // The alternate folder is empty, yet reading it still sets the flag that makes the next write
    // ask.
    f.app.ReadDisplayDefaults(1);
    desktop->QueueAnswer(qx::MsgAnswer::No);
    // The answer No gives 0 and stops the write before any file of the four requested groups is
    // created.
    EXPECT_EQ(f.app.WriteDisplayDefaults(true, true, true, true, false, &shown), 0);
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0],
              "The default display configuration file was most recently loaded from:\n\n"
              "QuorXPS_ALT_Display.DEF directory.\n\nAre you sure you wish to update QuorXPS.DEF?");
    EXPECT_TRUE(fs::is_empty(f.def));

    EXPECT_EQ(f.app.WriteDisplayDefaults(true, false, false, false, true, &shown), 1);  // same set: no question
    EXPECT_EQ(desktop->Messages().size(), 1u);
    EXPECT_TRUE(fs::exists(f.alt + "/Spectra.txt"));

    // The message list keeps growing, but a queued answer serves one question, so this second
    // question needs its own.
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_EQ(f.app.WriteDisplayDefaults(true, false, false, false, false, &shown), 1);
    EXPECT_TRUE(fs::exists(f.def + "/Spectra.txt"));
    EXPECT_TRUE(f.app.m_alt_display_loaded);  // writing never changes the flag
}

}  // namespace

// Pictures of the settings folder (logo, browser message, slide show) and
// the footnote of printed pages.
#include "app/QuorXPSApp.h"
#include "support/BmpFixture.h"
#include "support/TempDir.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Builds a settings folder from small one-colour BMP files, lets a CQuorXPSApp load it and
// compares the bitmaps, the pixel copy and the slide list it ends up with. Pictures are written
// before the loader that reads them is called. The loaders return true even when there is nothing
// to load, so the bitmap pointers and the slide index carry the real result. The footnote test
// needs no folder and runs a table of paths through one app.
void WriteBmp(const std::string& path, int width, int height, std::uint32_t rgb)
{
    const std::vector<unsigned char> bytes = qxtest::SolidBmp(width, height, rgb);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Members initialise in declaration order, so temp must come before def, and def before slides.
struct SettingsPictures : ::testing::Test {
    qxtest::CTempDir temp;
    CQuorXPSApp app;
    std::string def = temp.Path("QuorXPS.DEF");
    std::string slides = def + "/SlideShow/";
    void SetUp() override
    {
        // This also creates the parent QuorXPS.DEF. WriteBmp's stream neither creates folders nor
        // reports a failed open.
        fs::create_directories(slides);
        // The app learns of the settings folder through this path alone; the help file itself is
        // not created.
        app.SetHelpPath(temp.Path("QuorXPS.hlp"));
    }
};

TEST_F(SettingsPictures, LogoAndItsPixelCopy)
{
    WriteBmp(def + "/Logo.bmp", 4, 3, 0x336699);
    EXPECT_TRUE(app.LoadLogoBitmap());
    ASSERT_NE(app.m_logo_bitmap, nullptr);
    EXPECT_EQ(app.m_logo_width, 4);
    EXPECT_EQ(app.m_logo_height, 3);
    ASSERT_EQ(app.m_logo_pixels.size(), 12u);
    // The copy holds 4 x 3 = 12 pixels, so index 11 is the last one.
    EXPECT_EQ(app.m_logo_pixels[11], qx::RGB(0x33, 0x66, 0x99));

    // A picture of 512 x 512 pixels or more is loaded but keeps the old copy.
    WriteBmp(def + "/Logo.bmp", 512, 512, 0xFF0000);
    app.LoadLogoBitmap();
    ASSERT_NE(app.m_logo_bitmap, nullptr);
    EXPECT_EQ(app.m_logo_bitmap->Width(), 512);
    // Width and pixels describe the copy, not the bitmap: here the bitmap is 512 wide while the
    // copy is still 4.
    EXPECT_EQ(app.m_logo_width, 4);
    EXPECT_EQ(app.m_logo_pixels[0], qx::RGB(0x33, 0x66, 0x99));

    // A missing or damaged file leaves no bitmap.
    std::ofstream(def + "/Logo.bmp") << "not a picture";
    // The temporary stream above has closed by now, so the text is on disk. The load drops the 512
    // x 512 bitmap and still returns true.
    EXPECT_TRUE(app.LoadLogoBitmap());
    EXPECT_EQ(app.m_logo_bitmap, nullptr);
}

TEST_F(SettingsPictures, MessagePictureAndEmptyDocumentPicture)
{
    WriteBmp(def + "/Message.bmp", 2, 2, 0x010203);
    WriteBmp(def + "/DisplayTileMessage.bmp", 3, 1, 0x040506);
    EXPECT_TRUE(app.LoadMessageBitmaps());
    ASSERT_NE(app.m_message_bitmap, nullptr);
    EXPECT_EQ(app.m_message_bitmap->GetPixel(1, 1), qx::RGB(1, 2, 3));
    ASSERT_NE(app.m_tile_message_bitmap, nullptr);
    EXPECT_EQ(app.m_tile_message_bitmap->Width(), 3);
    // An index of -1 means no slide show; the slide folder exists here but is empty.
    EXPECT_EQ(app.m_slide_show_index, -1);
}

TEST_F(SettingsPictures, SlideShowReplacesTheEmptyDocumentPicture)
{
    WriteBmp(def + "/DisplayTileMessage.bmp", 3, 1, 0x040506);
    WriteBmp(slides + "b.bmp", 2, 1, 0x00FF00);
    WriteBmp(slides + "a.bmp", 1, 1, 0xFF0000);
    WriteBmp(slides + "C.bmp", 3, 1, 0x0000FF);
    WriteBmp(slides + ".bmp", 4, 1, 0x000000);      // ".bmp" at position 0: not a slide
    WriteBmp(slides + "d.BMP", 4, 1, 0x000000);     // the search is case-sensitive
    WriteBmp(slides + "e.bmp.txt", 4, 1, 0x000000);  // not a "*.bmp" name
    fs::create_directories(slides + "folder.bmp");  // folders are passed over
    ASSERT_TRUE(app.LoadMessageBitmaps());
    // Of the seven entries in the folder three remain, ordered C.bmp, a.bmp, b.bmp.
    ASSERT_EQ(app.m_slide_show_files.size(), 3u);
    EXPECT_EQ(app.m_slide_show_files[0], slides + "C.bmp");  // byte order: upper case first
    EXPECT_EQ(app.m_slide_show_files[2], slides + "b.bmp");
    EXPECT_EQ(app.m_slide_show_index, 0);
    ASSERT_NE(app.m_tile_message_bitmap, nullptr);
    // Blue comes from C.bmp, so slide 0 has taken the place of DisplayTileMessage.bmp.
    EXPECT_EQ(app.m_tile_message_bitmap->GetPixel(0, 0), qx::RGB(0, 0, 255));

    EXPECT_TRUE(app.StepSlideShow(1));
    EXPECT_EQ(app.m_tile_message_bitmap->GetPixel(0, 0), qx::RGB(255, 0, 0));
    EXPECT_TRUE(app.StepSlideShow(1));
    EXPECT_FALSE(app.StepSlideShow(1)) << "a forward step past the last slide";
    EXPECT_EQ(app.m_slide_show_index, 2);
    // From index 2 a step of -10 would reach -8; it stops at 0 and still counts as a step.
    EXPECT_TRUE(app.StepSlideShow(-10));
    EXPECT_EQ(app.m_slide_show_index, 0);

    app.m_slide_show_files.clear();
    EXPECT_FALSE(app.StepSlideShow(1));
    EXPECT_NE(app.m_tile_message_bitmap, nullptr) << "no slides: the picture stays";
}

TEST(SettingsPicturesNoFolder, WithoutASettingsFolderNothingIsLoaded)
{
    CQuorXPSApp app;
    app.SetHelpPath("");
    EXPECT_TRUE(app.LoadLogoBitmap());
    EXPECT_TRUE(app.LoadMessageBitmaps());
    EXPECT_EQ(app.m_logo_bitmap, nullptr);
    EXPECT_EQ(app.m_message_bitmap, nullptr);
    EXPECT_EQ(app.m_slide_show_index, -1);
}

// The footnote is the template without its leading blanks, then the path in brackets. With enough
// folders the last four parts come first and the rest follows a bar: /data/a/b/c/d/run.vms gives
// b/c/d/run.vms, then /data/a.
TEST(PrintFootnote, TemplateAndTheLastPartsOfThePath)
{
    struct Case {
        const char* path;
        bool names_off;
        const char* footnote;
    };
    const Case cases[] = {
        {"/home/ana/lab/xps/run1.vms", false, "Lab A [ana/lab/xps/run1.vms | /home]"},
        {"/data/a/b/c/d/run.vms", false, "Lab A [b/c/d/run.vms | /data/a]"},
        {"/data/run.vms", false, "Lab A [run.vms /data]"},
        {"/run.vms", false, "Lab A [/run.vms]"},
        {"run.vms", false, "Lab A [run.vms]"},
        {"", false, "Lab A"},
        {"/home/ana/lab/xps/run1.vms", true, "Lab A"},
    };
    CQuorXPSApp app;
    app.SetPrintFootnote("  Lab A");
    for (const Case& c : cases) {
        // All cases share one app, so the switch is set anew for each.
        app.m_print_file_name_off = c.names_off;
        CVamasFile file;
        file.SetPath(c.path);
        std::string out;
        EXPECT_EQ(app.GetPrintFootnote(out, &file), c.footnote) << c.path;
        EXPECT_EQ(out, c.footnote);
    }
    std::string out;
    EXPECT_EQ(app.GetPrintFootnote(out, nullptr), "Lab A");
}

}  // namespace

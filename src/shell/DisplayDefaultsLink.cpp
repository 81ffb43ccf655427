/*
 * Moves the display defaults between three text files and the static members where the view, the
 * annotation pages and the report views keep them. The picture size and the fonts pass through
 * working copies: they are gathered from the classes, changed by the file reader, then stored
 * back, and a read takes effect only after that last step. The default tile display and the page
 * formats are handed over by reference, so the readers work on them directly. Writing gathers
 * afresh and stores nothing back.
 */
#include "shell/DisplayDefaultsLink.h"

#include "shell/FontDefaultsFile.h"
#include "shell/PageFormatFile.h"
#include "pages/annotations/AnnotCompsPage.h"
#include "pages/annotations/AnnotPeakLabelsPage.h"
#include "pages/annotations/AnnotQuantPage.h"
#include "pages/annotations/AnnotRegionsPage.h"
#include "pages/annotations/AnnotTextPage.h"
#include "reports/FullReportView.h"
#include "reports/QReportView.h"
#include "tiles/TileDisplay.h"
#include "view/QuorXPSView.h"

namespace {

// Joins folder and file name with exactly one slash added where needed: "cfg" and "Font.txt" give
// "cfg/Font.txt", and "cfg/" gives the same. An empty folder gives the bare name, which is
// relative to the current directory.
std::string InFolder(const std::string& directory, const char* name)
{
    // This test must come first, since back() on an empty string is undefined.
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The page formats are the view's presets; made on first use.
std::vector<CTileFormat>& PageFormats()
{
    // The test is on emptiness, so a list that has been cleared is filled with the presets again
    // at the next call.
    if (CQuorXPSView::TileFormatPresets.empty())
        CQuorXPSView::InitTileFormatPresets();
    return CQuorXPSView::TileFormatPresets;
}

using Fonts = CFontDefaultsFile::TableFonts;

// The class-wide fonts (and colours) of the annotation pages and report
// views, in the table of the font file.
Fonts& GatherClassFonts()
{
    // This is a reference to one shared table, not a copy, so each call overwrites the entries set
    // below with what the classes hold now.
    Fonts& fonts = CFontDefaultsFile::ClassFonts();
    const auto take = [&fonts](int entry, const AnnotationPageStyle& style) {
        fonts[static_cast<std::size_t>(entry)] = {style.font, style.colour};
    };
    take(CFontDefaultsFile::kText, CAnnotTextPage::Kept().style);
    take(CFontDefaultsFile::kRegionTable, CAnnotRegionsPage::Style());
    take(CFontDefaultsFile::kCompsTable, CAnnotCompsPage::Kept().style);
    take(CFontDefaultsFile::kQuantTable, CAnnotQuantPage::Kept().style);
    // The three report entries take a font only; their colour in the table stays as it was.
    fonts[CFontDefaultsFile::kRegionReport].font = CFullReportView::RegionsFont();
    fonts[CFontDefaultsFile::kComponentReport].font = CFullReportView::ComponentsFont();
    fonts[CFontDefaultsFile::kCustomReport].font = CQReportView::GetCustomReportFont();
    return fonts;
}

// The table back into the classes: the text entry serves the text and the
// peak-label pages.
void StoreClassFonts(const Fonts& fonts)
{
    const auto give = [&fonts](int entry, AnnotationPageStyle& style) {
        style.font = fonts[static_cast<std::size_t>(entry)].font;
        style.colour = fonts[static_cast<std::size_t>(entry)].colour;
    };
    give(CFontDefaultsFile::kText, CAnnotTextPage::Kept().style);
    give(CFontDefaultsFile::kText, CAnnotPeakLabelsPage::Kept().style);
    give(CFontDefaultsFile::kRegionTable, CAnnotRegionsPage::Style());
    give(CFontDefaultsFile::kCompsTable, CAnnotCompsPage::Kept().style);
    give(CFontDefaultsFile::kQuantTable, CAnnotQuantPage::Kept().style);
    CFullReportView::RegionsFont() = fonts[CFontDefaultsFile::kRegionReport].font;
    CFullReportView::ComponentsFont() = fonts[CFontDefaultsFile::kComponentReport].font;
    CQReportView::SetCustomReportFont(fonts[CFontDefaultsFile::kCustomReport].font);
}

}  // namespace

// The display settings files describe the view's default tile display,
// the one new tiles take.
CTileDisplay& CDisplayDefaultsLink::DefaultTile()
{
    return CQuorXPSView::DefaultTileDisplay;
}

// The clipboard picture size is the spectrum view's.
CTileSettingsFile::PictureSize& CDisplayDefaultsLink::ClipboardPicture()
{
    // The static is refilled from the view at each call. A change made through the returned
    // reference reaches the view only if the caller copies it back, and calling again before that
    // loses it.
    static CTileSettingsFile::PictureSize size;
    size.width = CQuorXPSView::ClipboardImageWidth;
    size.height = CQuorXPSView::ClipboardImageHeight;
    return size;
}

void CDisplayDefaultsLink::LoadColoursFromApp()
{
    DefaultTile().LoadColoursFromApp();
}

void CDisplayDefaultsLink::ReadSettingsFiles(const std::string& directory)
{
    CTileSettingsFile::PictureSize& picture = ClipboardPicture();
    // The reference taken above is used here and in the two lines after; asking for the picture
    // size again in between would reset what was read.
    CTileSettingsFile::Read(InFolder(directory, "Settings.txt"), DefaultTile(), picture);
    CQuorXPSView::ClipboardImageWidth = picture.width;
    CQuorXPSView::ClipboardImageHeight = picture.height;
    // Entries the file leaves out keep the classes' own fonts.
    Fonts& fonts = GatherClassFonts();
    // The font file also gets the default tile, after the settings file has been applied to it, so
    // keep this order.
    CFontDefaultsFile::Read(InFolder(directory, "Font.txt"), DefaultTile(), fonts);
    StoreClassFonts(fonts);
    CQuorXPSView::HasDefaultTileDisplay = true;
    CPageFormatFile::Read(InFolder(directory, "PageTileFormat.txt"), PageFormats());
}

void CDisplayDefaultsLink::WriteSettingsFile(const std::string& directory)
{
    CTileSettingsFile::Write(InFolder(directory, "Settings.txt"), DefaultTile(), ClipboardPicture());
}

void CDisplayDefaultsLink::WriteFontFile(const std::string& directory)
{
    CFontDefaultsFile::Write(InFolder(directory, "Font.txt"), DefaultTile(), GatherClassFonts());
}

void CDisplayDefaultsLink::WritePageFormatFile(const std::string& directory)
{
    // If no formats exist yet, PageFormats() makes the presets first, and these are then written.
    CPageFormatFile::Write(InFolder(directory, "PageTileFormat.txt"), PageFormats());
}

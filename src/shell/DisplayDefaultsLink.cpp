#include "shell/DisplayDefaultsLink.h"

#include "shell/FontDefaultsFile.h"
#include "shell/PageFormatFile.h"
#include "reports/FullReportView.h"
#include "reports/QReportView.h"
#include "tiles/TileDisplay.h"
#include "view/QuorXPSView.h"

namespace {

std::string InFolder(const std::string& directory, const char* name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The page formats are the view's presets; made on first use.
std::vector<CTileFormat>& PageFormats()
{
    if (CQuorXPSView::TileFormatPresets.empty())
        CQuorXPSView::InitTileFormatPresets();
    return CQuorXPSView::TileFormatPresets;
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
    CTileSettingsFile::Read(InFolder(directory, "Settings.txt"), DefaultTile(), picture);
    CQuorXPSView::ClipboardImageWidth = picture.width;
    CQuorXPSView::ClipboardImageHeight = picture.height;
    CFontDefaultsFile::Read(InFolder(directory, "Font.txt"), DefaultTile(), CFontDefaultsFile::ClassFonts());
    CQuorXPSView::HasDefaultTileDisplay = true;
    // The report views print with the fonts the file gave.
    const CFontDefaultsFile::TableFonts& fonts = CFontDefaultsFile::ClassFonts();
    if (!fonts[CFontDefaultsFile::kRegionReport].font.face.empty())
        CFullReportView::RegionsFont() = fonts[CFontDefaultsFile::kRegionReport].font;
    if (!fonts[CFontDefaultsFile::kComponentReport].font.face.empty())
        CFullReportView::ComponentsFont() = fonts[CFontDefaultsFile::kComponentReport].font;
    if (!fonts[CFontDefaultsFile::kCustomReport].font.face.empty())
        CQReportView::SetCustomReportFont(fonts[CFontDefaultsFile::kCustomReport].font);
    CPageFormatFile::Read(InFolder(directory, "PageTileFormat.txt"), PageFormats());
}

void CDisplayDefaultsLink::WriteSettingsFile(const std::string& directory)
{
    CTileSettingsFile::Write(InFolder(directory, "Settings.txt"), DefaultTile(), ClipboardPicture());
}

void CDisplayDefaultsLink::WriteFontFile(const std::string& directory)
{
    CFontDefaultsFile::ClassFonts()[CFontDefaultsFile::kRegionReport].font = CFullReportView::RegionsFont();
    CFontDefaultsFile::ClassFonts()[CFontDefaultsFile::kComponentReport].font = CFullReportView::ComponentsFont();
    CFontDefaultsFile::ClassFonts()[CFontDefaultsFile::kCustomReport].font = CQReportView::GetCustomReportFont();
    CFontDefaultsFile::Write(InFolder(directory, "Font.txt"), DefaultTile(), CFontDefaultsFile::ClassFonts());
}

void CDisplayDefaultsLink::WritePageFormatFile(const std::string& directory)
{
    CPageFormatFile::Write(InFolder(directory, "PageTileFormat.txt"), PageFormats());
}

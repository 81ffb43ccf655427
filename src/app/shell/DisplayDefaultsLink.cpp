/*
 * Keeps one set of display defaults for the whole program and moves it between memory and three
 * text files in a given folder. The default tile and the clipboard picture size live in function
 * statics, made on first use, while the page formats are the view's own preset list. Settings and
 * fonts are both read into the same default tile, but are written back by separate calls.
 */
#include "app/shell/DisplayDefaultsLink.h"

#include "app/shell/FontDefaultsFile.h"
#include "app/shell/PageFormatFile.h"
#include "tiles/TileDisplay.h"
#include "view/QuorXPSView.h"

namespace {

// Both "data" and "data/" give "data/Font.txt"; an empty folder gives the bare name, which is
// relative to the current directory.
std::string InFolder(const std::string& directory, const char* name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The page formats are the view's presets; made on first use.
std::vector<CTileFormat>& PageFormats()
{
    // An empty list counts as not yet made, so reading and writing both start from a filled list.
    if (CQuorXPSView::TileFormatPresets.empty())
        CQuorXPSView::InitTileFormatPresets();
    return CQuorXPSView::TileFormatPresets;
}

}  // namespace

CTileDisplay& CDisplayDefaultsLink::DefaultTile()
{
    static CTileDisplay tile;
    return tile;
}

CTileSettingsFile::PictureSize& CDisplayDefaultsLink::ClipboardPicture()
{
    static CTileSettingsFile::PictureSize size;
    return size;
}

void CDisplayDefaultsLink::LoadColoursFromApp()
{
    DefaultTile().LoadColoursFromApp();
}

void CDisplayDefaultsLink::ReadSettingsFiles(const std::string& directory)
{
    CTileSettingsFile::Read(InFolder(directory, "Settings.txt"), DefaultTile(), ClipboardPicture());
    CFontDefaultsFile::Read(InFolder(directory, "Font.txt"), DefaultTile(), CFontDefaultsFile::ClassFonts());
    CPageFormatFile::Read(InFolder(directory, "PageTileFormat.txt"), PageFormats());
}

void CDisplayDefaultsLink::WriteSettingsFile(const std::string& directory)
{
    CTileSettingsFile::Write(InFolder(directory, "Settings.txt"), DefaultTile(), ClipboardPicture());
}

void CDisplayDefaultsLink::WriteFontFile(const std::string& directory)
{
    CFontDefaultsFile::Write(InFolder(directory, "Font.txt"), DefaultTile(), CFontDefaultsFile::ClassFonts());
}

void CDisplayDefaultsLink::WritePageFormatFile(const std::string& directory)
{
    CPageFormatFile::Write(InFolder(directory, "PageTileFormat.txt"), PageFormats());
}

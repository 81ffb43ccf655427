/*
 * Renders the view's tiles as pictures: one SVG file per page, all pages stacked in one SVG, the
 * active tile on the clipboard, or the screen page as a bitmap. Each route measures a frame with
 * MeasurePicture, lays the tiles out for it and draws them. The layout writes to the live tiles in
 * m_tiles, so RelayoutTiles must afterwards put the window's own layout back. Tiles with a parent
 * are insets placed inside the parent's rectangle, so the parent has to be laid out first. A page
 * hangs below the origin, from y = 0 down to -layout.cy.
 */
#include "view/QuorXPSView.h"

#include "annotations/Annotate.h"
#include "app/AppPrinting.h"
#include "platform/DesktopServices.h"
#include "platform/ImageBuffer.h"
#include "platform/Picture.h"
#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

int CQuorXPSView::ClipboardImageWidth = 576;
int CQuorXPSView::ClipboardImageHeight = 448;
// Answers true to use the clipboard image size and false for the window's size; when it is unset
// the window's size is taken.
std::function<bool(const std::string&, const std::string&)> CQuorXPSView::ChooseImageSize;

namespace {
// Sides of a picture in pixels.
constexpr int kPictureMinSide = 32;
// Limits for the fixed size from the settings: a side outside 32 to 5120 makes that size ignored
// and the requested one kept.
constexpr int kPictureMaxSide = 5120;
// Limit for the clipboard bitmap after scaling; a larger one is refused, not reduced.
constexpr int kBitmapMaxSide = 5120;
// One page of the all-pages picture file, in screen pixels.
constexpr int kAllPagesWidth = 640;
constexpr int kAllPagesHeight = 800;
// The footnote strip below a picture, in footnote text heights.
constexpr double kPictureFootnoteRaise = 1.2;
// Picture backgrounds reach this far past the picture on every side.
constexpr int kBackgroundBleed = 10;
const qx::COLORREF kDefaultPictureBackground = qx::RGB(255, 255, 255);

// With y growing upwards the greater value is the upper edge, whichever field holds it.
int UpperY(const qx::CRect& r) { return std::max(r.top, r.bottom); }
int LowerY(const qx::CRect& r) { return std::min(r.top, r.bottom); }

qx::CRect Normalized(qx::CRect r)
{
    r.NormalizeRect();
    return r;
}

// Edges count as overlap: a tile ending at x = 100 intersects one that starts at 100 if their
// heights meet.
bool Intersects(const qx::CRect& a, const qx::CRect& b)
{
    const qx::CRect x = Normalized(a), y = Normalized(b);
    return x.left <= y.right && y.left <= x.right && x.top <= y.bottom && y.top <= x.bottom;
}

// The path's folder (text before the last '/') and file name.
bool SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    // "/tmp/run.svg" gives "/tmp" and "run.svg", and "/run.svg" gives "/" and "run.svg". A path
    // without a slash fails and leaves both outputs untouched.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
    if (folder.empty())
        folder = "/";
    return true;
}

std::string WithoutExtension(const std::string& name)
{
    // "a.b.vms" becomes "a.b"; a name whose only dot comes first, such as ".vms", is kept whole.
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

// Sets the display settings' picture flags for its lifetime.
class PictureState {
public:
    PictureState(bool metafile, bool bitmap) : m_settings(GetDisplaySettings())
    {
        if (!m_settings)
            return;
        m_settings->m_emf_copy_in_progress = metafile;
        m_settings->m_bitmap_copy_in_progress = bitmap;
    }
    // Clears both flags instead of restoring earlier values, so two of these objects must not
    // overlap in time.
    ~PictureState()
    {
        if (!m_settings)
            return;
        m_settings->m_emf_copy_in_progress = false;
        m_settings->m_bitmap_copy_in_progress = false;
    }
    PictureState(const PictureState&) = delete;
    PictureState& operator=(const PictureState&) = delete;

private:
    CDisplaySettings* m_settings;
};
}  // namespace

// Lists the first and last tile index of each page, counting only tiles without a parent. Six such
// tiles with indices 0 to 5, at four to a page, give first = {0, 4} and last = {3, 5}.
void CQuorXPSView::GetPageTileRanges(std::vector<int>& first, std::vector<int>& last) const
{
    first.clear();
    last.clear();
    const int per_page = m_page_format.GetTileCount();
    if (!m_view_document || per_page <= 0)
        return;
    int count = 0, last_page_tile = -1;
    for (int i = 0; i < GetTileCount(); ++i) {
        if (m_tiles[i].m_parent_tile_index >= 0)
            continue;
        if (count % per_page == 0)
            first.push_back(i);
        if (count % per_page == per_page - 1)
            last.push_back(i);
        last_page_tile = i;
        ++count;
    }
    // A page that is not full has no last tile yet; the last counted tile closes it.
    if (last.size() < first.size())
        last.push_back(last_page_tile);
    if (first.size() != last.size() || first.empty()) {
        first.clear();
        last.clear();
    }
}

// Collects the page's tiles, those without a parent first and their insets after, which is the
// order layout and drawing need. Of first and last only the sizes are used, to check the page
// number.
int CQuorXPSView::GetPageTiles(int page, const std::vector<int>& first, const std::vector<int>& last,
                               std::vector<int>& tiles) const
{
    tiles.clear();
    const int per_page = m_page_format.GetTileCount();
    if (!m_view_document || per_page <= 0 || first.size() != last.size() || page < 0 ||
        page >= static_cast<int>(first.size()))
        return 0;
    int count = 0;
    for (int i = 0; i < GetTileCount(); ++i) {
        if (m_tiles[i].m_parent_tile_index >= 0)
            continue;
        if (count / per_page == page)
            tiles.push_back(i);
        ++count;
    }
    // The list grows during this scan, so an inset of an inset is found too when its parent has
    // the lower index.
    for (int i = 0; i < GetTileCount(); ++i) {
        const int parent = m_tiles[i].m_parent_tile_index;
        if (parent >= 0 && std::find(tiles.begin(), tiles.end(), parent) != tiles.end())
            tiles.push_back(i);
    }
    return static_cast<int>(tiles.size());
}

void CQuorXPSView::GetNormalizedClientRect(qx::CRect& rect) const { rect = Normalized(GetClientRect()); }

qx::COLORREF CQuorXPSView::PictureBackground() const
{
    // Without an active tile, the default tile background of the display settings.
    const CTileDisplay* tile = GetActiveTile();
    if (tile)
        return tile->m_colour_background;
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings ? settings->m_tile_background_colour : kDefaultPictureBackground;
}

std::string CQuorXPSView::PictureFootnote() const
{
    if (!HasActiveTile())
        return std::string();
    CVamasFile* file = nullptr;
    return GetAppPrintFootnote(GetVamasFile(file) ? file : nullptr);
}

// Uses the same scaled font as DrawPictureFootnote, so the room set aside matches the text drawn;
// the height is in the units of dc's map mode. Zero means no footnote.
int CQuorXPSView::FootnoteHeight(qx::CDrawContext& dc, const std::string& footnote) const
{
    if (footnote.empty() || !HasActiveTile())
        return 0;
    qx::LogFont font = GetActiveTile()->m_describe_font;
    CAnnotate::CreateScaledFont(font);
    const qx::LogFont old = dc.SelectFont(font);
    const int height = dc.GetTextExtent(footnote).cy;
    dc.SelectFont(old);
    return height;
}

void CQuorXPSView::DrawPictureFootnote(qx::CDrawContext& dc, const std::string& footnote, int x, int y) const
{
    if (footnote.empty() || !HasActiveTile())
        return;
    const CTileDisplay& tile = *GetActiveTile();
    qx::LogFont font = tile.m_describe_font;
    CAnnotate::CreateScaledFont(font);
    qx::CSaveDC saved(dc);
    dc.SelectFont(font);
    dc.SetTextColor(tile.m_describe_colour);
    dc.SetBkMode(qx::BkMode::Transparent);
    dc.TextOut(x, y, footnote);
}

// Given a rectangle, the tile takes it. With null an inset is placed in its parent's present
// rectangle, and a tile without a usable parent keeps its own; the index tests keep out a parent
// past the end or the tile itself.
void CQuorXPSView::LayoutPictureTile(int index, qx::CDrawContext& dc, CVamasFile* file, const qx::CRect* rect)
{
    CTileDisplay& tile = m_tiles[index];
    if (rect)
        tile.m_tile_rect = *rect;
    else if (tile.m_parent_tile_index >= 0 && tile.m_parent_tile_index < GetTileCount() &&
             tile.m_parent_tile_index != index)
        tile.PlaceInParentTile(m_tiles[tile.m_parent_tile_index]);
    tile.CalcLayout(&dc, file);
    tile.PrepareBlockTransforms(&dc, file);
}

// At 96 dpi a picture of 576 by 448 pixels gives himetric 15240 by 11853, and a layout of 600 by
// 466 in LoEnglish or 1524 by 1185 otherwise.
CQuorXPSView::PictureFrame CQuorXPSView::MeasurePicture(const qx::CRect& picture) const
{
    PictureFrame frame;
    const int width = std::abs(picture.Width()), height = std::abs(picture.Height());
    frame.pixels = qx::CSize(width, height);
    // Screen resolution: the frame in 0.01 mm, the layout in drawing units.
    qx::DeviceCaps caps;
    if (HasWindow())
        caps = GetCaps();
    // A resolution of zero or less is replaced by 96, which also keeps the conversions below from
    // dividing by zero.
    const double dpi_x = caps.dpi_x > 0 ? caps.dpi_x : 96.0, dpi_y = caps.dpi_y > 0 ? caps.dpi_y : 96.0;
    frame.dpi = dpi_x;
    frame.himetric = qx::CSize(static_cast<int>(width * 2540.0 / dpi_x), static_cast<int>(height * 2540.0 / dpi_y));
    const double per_inch = DrawingMapMode() == qx::MapMode::LoEnglish ? 100.0 : 254.0;
    frame.layout = qx::CSize(static_cast<int>(width * per_inch / dpi_x), static_cast<int>(height * per_inch / dpi_y));
    return frame;
}

void CQuorXPSView::FillPictureBackground(qx::CDrawContext& dc, const qx::CRect& logical, qx::COLORREF colour)
{
    qx::CRect r = Normalized(logical);
    // The overhang covers edge pixels that rounding between units and pixels would leave
    // unpainted.
    r.InflateRect(kBackgroundBleed, kBackgroundBleed);
    dc.FillSolidRect(r, colour);
}

std::string CQuorXPSView::PagePictureName(const std::string& base, int page, int pages, const std::string& extension)
{
    // The page number is padded to three digits: base "run", page 2 of 12 and ".svg" give
    // "run_Page002-of-12.svg".
    return base + qx::Format("_Page%.3d-of-%d", page, pages) + extension;
}

// Writes one file per page that has tiles and goes on after a page fails; the result is true only
// if all of them were finished. A rect of zero height stands for the window's client area, and a
// valid fixed size in the settings overrides either.
bool CQuorXPSView::SavePageMetafiles(const std::string& folder, const std::string& base, bool rescale,
                                     const qx::CRect& rect, std::vector<std::string>* written)
{
    CVamasFile* file = nullptr;
    if (folder.empty() || !m_view_document || !GetVamasFile(file) || IsWorkerRunning())
        return false;
    qx::CRect picture = rect.Height() != 0 ? Normalized(rect) : Normalized(GetClientRect());
    if (const CDisplaySettings* settings = GetDisplaySettings(); settings && settings->m_emf_fixed_size) {
        const int w = settings->m_emf_picture_width, h = settings->m_emf_picture_height;
        if (w >= kPictureMinSide && w <= kPictureMaxSide && h >= kPictureMinSide && h <= kPictureMaxSide)
            picture = qx::CRect(0, 0, w, h);
    }
    const PictureFrame frame = MeasurePicture(picture);
    if (frame.layout.cx <= 0 || frame.layout.cy <= 0)
        return false;
    std::vector<int> first, last;
    GetPageTileRanges(first, last);
    // The stored page count must agree with the tiles as they are now; otherwise the names would
    // not match the contents, and nothing is written.
    if (static_cast<int>(first.size()) != m_page_count)
        return false;
    const std::string footnote = PictureFootnote();
    const std::string dir = folder.back() == '/' ? folder : folder + "/";
    bool all_written = true;
    for (int page = 0; page < m_page_count; ++page) {
        std::vector<int> tiles;
        GetPageTiles(page, first, last, tiles);
        if (tiles.empty())
            continue;
        const std::string path = dir + PagePictureName(base, page + 1, m_page_count, ".svg");
        bool ok = false;
        qx::CDrawContext* measure = nullptr;
        // The footnote has to be measured before the picture exists, because its strip is part of
        // the frame size given at creation.
        auto probe = qx::Desktop().CreateMeasureContext();
        if (probe) {
            probe->SetMapMode(DrawingMapMode());
            measure = probe.get();
        }
        const int th = measure ? FootnoteHeight(*measure, footnote) : 0;
        qx::PictureSpec spec;
        spec.path = path;
        spec.dpi = frame.dpi;
        spec.title = base;
        spec.frame_himetric = frame.himetric;
        // Two text heights, converted from layout units: th = 20 with 11853 himetric over 466
        // layout units adds 1017 to the frame.
        if (th > 0)
            spec.frame_himetric.cy += static_cast<int>(2.0 * th * frame.himetric.cy / frame.layout.cy);
        if (auto svg = qx::Desktop().CreatePicture(spec)) {
            DrawPicturePage(svg->Context(), file, tiles, frame, footnote, rescale, true);
            ok = svg->Finish();
        }
        if (ok && written)
            written->push_back(path);
        all_written = all_written && ok;
    }
    RelayoutTiles();
    Invalidate();
    return all_written;
}

void CQuorXPSView::DrawPicturePage(qx::CDrawContext& dc, CVamasFile* file, const std::vector<int>& tiles,
                                   const PictureFrame& frame, const std::string& footnote, bool rescale,
                                   bool fill_background)
{
    dc.SetMapMode(DrawingMapMode());
    const qx::CRect layout(0, -frame.layout.cy, frame.layout.cx, 0);
    if (fill_background)
        FillPictureBackground(dc, layout, PictureBackground());
    int position = 0;
    for (int index : tiles) {
        if (m_tiles[index].m_parent_tile_index < 0) {
            qx::CRect rect;
            // The position counts only tiles without a parent, since insets take no place in the
            // page grid.
            if (m_page_format.GetTileRect(position++, frame.layout.cx, frame.layout.cy, rect, 1, 1))
                LayoutPictureTile(index, dc, file, &rect);
            else
                LayoutPictureTile(index, dc, file, &m_tiles[index].m_tile_rect);
        } else {
            LayoutPictureTile(index, dc, file, nullptr);
        }
        if (rescale)
            m_tiles[index].AutoscaleOrdinate(file, &dc);
    }
    const int th = FootnoteHeight(dc, footnote);
    // Starts at the lower edge of the page, so the text falls into the strip the caller added
    // below it.
    if (th > 0)
        DrawPictureFootnote(dc, footnote, layout.left + th, LowerY(layout));
    TileDrawSwitches switches;
    switches.main_frame = 0;
    switches.fill_background = fill_background ? 1 : 0;
    for (int index : tiles)
        m_tiles[index].Draw(&dc, file, 0, switches);
}

// The whole file name serves as the base, extension included: "/tmp/run.vms" with one page gives
// "/tmp/run.vms_Page001-of-1.svg".
bool CQuorXPSView::SavePageMetafilesForFile(const std::string& path, bool rescale)
{
    std::string folder, name;
    if (!SplitPath(path, folder, name))
        return false;
    return SavePageMetafiles(folder, name, rescale, qx::CRect());
}

void CQuorXPSView::SavePicture()
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file))
        return;
    // The file's name with its extension replaced (kept whole without one).
    std::string name = "yourfile.svg";
    std::string folder, current;
    if (SplitPath(file->GetFileName(), folder, current)) {
        name = current;
        if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
            name = name.substr(0, dot) + ".svg";
    }
    qx::FileDialogSpec spec;
    spec.title = "Save Picture";
    spec.filter = "SVG Picture (*.svg)|*.svg|All Files (*.*)|*.*||";
    spec.default_name = name;
    spec.default_ext = "svg";
    const std::optional<std::string> chosen = qx::Desktop().ChooseSaveFile(spec);
    if (!chosen || chosen->empty())
        return;
    std::string chosen_folder, chosen_name;
    if (!SplitPath(*chosen, chosen_folder, chosen_name))
        return;
    // The chosen name is only a base: picking "run.svg" with three pages writes
    // run_Page001-of-3.svg to run_Page003-of-3.svg.
    if (!SavePageMetafiles(chosen_folder, WithoutExtension(chosen_name), true, qx::CRect()))
        qx::Desktop().Message("Could not write the picture files in\n" + chosen_folder, qx::MsgButtons::Ok,
                              qx::MsgIcon::Error);
}

// An empty path is refused because DrawAllPagesPicture takes it to mean the clipboard.
bool CQuorXPSView::SaveAllPagesMetafile(const std::string& path)
{
    CVamasFile* file = nullptr;
    if (path.empty() || !m_view_document || !GetVamasFile(file) || IsWorkerRunning())
        return false;
    return DrawAllPagesPicture(path, true, qx::CRect(0, 0, kAllPagesWidth, kAllPagesHeight));
}

void CQuorXPSView::CopyAllPagesMetafile(bool fill)
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file) || IsWorkerRunning())
        return;
    PictureState state(true, false);
    DrawAllPagesPicture(std::string(), fill, ChosenPictureRect(false));
}

// Returns either the image size or the window's client size; scale appears only in the question's
// text, so the caller must apply it to the rectangle.
qx::CRect CQuorXPSView::ChosenPictureRect(bool bitmap_text, int scale, bool* image_size) const
{
    if (image_size)
        *image_size = false;
    const qx::CRect client = Normalized(GetClientRect());
    std::string text, text2;
    if (bitmap_text) {
        text = qx::Format("Display Pixel Size = %d x %d\r\n\r\nBitmap Scale Factor = %d, Size: %d x %d", client.Width(),
                          client.Height(), scale, client.Width() * scale, client.Height() * scale);
        text2 = qx::Format("Bitmap Scale Factor = %d", scale);
    } else {
        text = qx::Format("%d x %d", client.Width(), client.Height());
    }
    // "Use Image Size" (OK) or "Use Tile Display Size" (Cancel).
    if (ChooseImageSize && ChooseImageSize(text, text2)) {
        if (image_size)
            *image_size = true;
        return qx::CRect(0, 0, ClipboardImageWidth - 1, ClipboardImageHeight - 1);
    }
    return client;
}

// The picture argument is the size of one page; the frame is as many times higher as there are
// pages. An empty path sends the finished picture to the clipboard and shows a message if it
// cannot be created, while for a file the caller learns of that from the result alone.
bool CQuorXPSView::DrawAllPagesPicture(const std::string& path, bool fill, const qx::CRect& picture)
{
    CVamasFile* file = nullptr;
    GetVamasFile(file);
    const PictureFrame frame = MeasurePicture(picture);
    if (frame.layout.cx <= 0 || frame.layout.cy <= 0)
        return false;
    const std::string footnote = PictureFootnote();
    auto probe = qx::Desktop().CreateMeasureContext();
    int th = 0;
    if (probe) {
        probe->SetMapMode(DrawingMapMode());
        th = FootnoteHeight(*probe, footnote);
    }
    const int pages = std::max(1, m_page_count);
    qx::PictureSpec spec;
    spec.path = path;
    spec.dpi = frame.dpi;
    spec.title = "QuorXPS";
    spec.frame_himetric = qx::CSize(frame.himetric.cx, frame.himetric.cy * pages);
    if (th > 0)
        spec.frame_himetric.cy += static_cast<int>(2.0 * th * frame.himetric.cy / frame.layout.cy);
    auto svg = qx::Desktop().CreatePicture(spec);
    if (!svg) {
        if (path.empty())
            qx::Desktop().Message("Failed to save Enhanced Meta File");
        RelayoutTiles();
        return false;
    }
    qx::CDrawContext& dc = svg->Context();
    dc.SetMapMode(DrawingMapMode());
    const qx::CRect layout(0, -frame.layout.cy, frame.layout.cx, 0);
    // Only clipboard pictures get the colour painted behind the whole stack; for a file, fill
    // reaches the tiles alone, through fill_background below.
    if (fill && path.empty())
        FillPictureBackground(dc, qx::CRect(0, -frame.layout.cy * pages, frame.layout.cx, 0), PictureBackground());
    for (int i = 0; i < GetTileCount(); ++i) {
        if (m_tiles[i].m_parent_tile_index < 0) {
            qx::CRect rect;
            if (m_page_format.GetTileRect(i, frame.layout.cx, frame.layout.cy, rect, 1, 1))
                LayoutPictureTile(i, dc, file, &rect);
            else
                LayoutPictureTile(i, dc, file, &m_tiles[i].m_tile_rect);
        } else {
            LayoutPictureTile(i, dc, file, nullptr);
        }
    }
    // Below the last page: three pages of 466 units put the text at y = -1398.
    if (th > 0)
        DrawPictureFootnote(dc, footnote, layout.left + th, LowerY(layout) * pages);
    TileDrawSwitches switches;
    switches.main_frame = 0;
    switches.fill_background = fill ? 1 : 0;
    for (CTileDisplay& tile : m_tiles)
        tile.Draw(&dc, file, 0, switches);
    RelayoutTiles();
    Invalidate();
    const bool finished = svg->Finish();
    if (path.empty() && finished)
        PlacePictureOnClipboard(svg->Data(), nullptr);
    return finished;
}

void CQuorXPSView::PlacePictureOnClipboard(const std::string& svg, const qx::CImageBuffer* image)
{
    if (!qx::Desktop().SetClipboardPicture(svg, image))
        qx::Desktop().Message("Failed to place Enhanced Meta File on clip board");
}

void CQuorXPSView::CopyActiveTileMetafile()
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !HasActiveTile() || !GetVamasFile(file) || IsWorkerRunning())
        return;
    PictureState state(true, false);
    const PictureFrame frame = MeasurePicture(ChosenPictureRect(false));
    if (frame.layout.cx <= 0 || frame.layout.cy <= 0)
        return;
    qx::PictureSpec spec;
    spec.dpi = frame.dpi;
    spec.title = "QuorXPS";
    spec.frame_himetric = frame.himetric;
    auto svg = qx::Desktop().CreatePicture(spec);
    if (!svg) {
        qx::Desktop().Message("Failed to save Enhanced Meta File");
        RelayoutTiles();
        return;
    }
    DrawActiveTilePicture(svg->Context(), file, frame);
    // The same picture as a bitmap, for programs that take no SVG.
    qx::CImageBuffer image;
    std::unique_ptr<qx::CDrawContext> raster;
    // The bitmap is optional: when the image or its context cannot be made, the SVG goes to the
    // clipboard alone.
    if (image.Create(frame.pixels.cx, frame.pixels.cy))
        raster = qx::Desktop().CreateImageContext(image, frame.dpi);
    if (raster)
        DrawActiveTilePicture(*raster, file, frame);
    RelayoutTiles();
    Invalidate();
    if (svg->Finish())
        PlacePictureOnClipboard(svg->Data(), raster ? &image : nullptr);
    else
        qx::Desktop().Message("Failed to save Enhanced Meta File");
}

void CQuorXPSView::DrawActiveTilePicture(qx::CDrawContext& dc, CVamasFile* file, const PictureFrame& frame)
{
    const int active = m_active_tile;
    const int height = frame.layout.cy;
    dc.SetMapMode(DrawingMapMode());
    const qx::CRect layout(0, -height, frame.layout.cx, 0);
    const qx::COLORREF background = m_tiles[active].m_colour_background;
    FillPictureBackground(dc, layout, background);
    qx::CPoint vertical(-height, height);
    const std::string footnote = PictureFootnote();
    const int th = FootnoteHeight(dc, footnote);
    if (th > 0) {
        vertical = qx::CPoint(-height, static_cast<int>(height + kPictureFootnoteRaise * th));
        dc.FillSolidRect(layout, background);
        // The footnote takes its room from inside the frame here instead of adding a strip below
        // it: with a height of 466 and th = 20 the text starts at y = -442, 1.2 text heights above
        // the lower edge.
        DrawPictureFootnote(dc, footnote, layout.left + th, static_cast<int>(LowerY(layout) + kPictureFootnoteRaise * th));
    }
    // Tiles drawn over the active one (its insets) follow it.
    std::vector<int> over;
    // Only later tiles can cover the active one, since tiles are painted in index order.
    for (int i = active + 1; i < GetTileCount(); ++i)
        if (Intersects(m_tiles[i].m_tile_rect, m_tiles[active].m_tile_rect))
            over.push_back(i);
    TileDrawSwitches switches;
    switches.main_frame = 0;
    qx::CRect rect;
    if (CTileFormat(1).GetTileRectWithMargins(0, qx::CPoint(0, 0), vertical, frame.layout.cx, height, rect, 1, 1))
        LayoutPictureTile(active, dc, file, &rect);
    m_tiles[active].Draw(&dc, file, 0, switches);
    for (int i : over) {
        // An inset passes null so that it follows its parent's rectangle; other tiles keep the one
        // they have.
        LayoutPictureTile(i, dc, file, m_tiles[i].m_parent_tile_index >= 0 ? nullptr : &m_tiles[i].m_tile_rect);
        m_tiles[i].Draw(&dc, file, 0, switches);
    }
}

void CQuorXPSView::EditCopy()
{
    if (const CDisplaySettings* settings = GetDisplaySettings(); settings && settings->m_disable_ctrl_c_bitmap_copy)
        return;
    CopyBitmap();
}

void CQuorXPSView::CopyBitmap()
{
    // The flags are cleared on return even when the copy throws; the exception itself is dropped
    // and the command ends quietly.
    PictureState state(false, true);
    try {
        CopyPageBitmap(true);
    } catch (const std::exception&) {
    }
}

// False without a document, while a worker runs, or when a step fails. With no file or no active
// tile the picture is background only. The scale factor takes effect only when ask_size is true.
bool CQuorXPSView::CopyPageBitmap(bool ask_size)
{
    CVamasFile* file = nullptr;
    if (!m_view_document || IsWorkerRunning())
        return false;
    GetVamasFile(file);
    const CDisplaySettings* settings = GetDisplaySettings();
    int scale = settings ? settings->m_bitmap_scale_factor : 1;
    // A factor outside 1 to 6 counts as 1, that is, no enlargement.
    if (scale < 1 || scale > 6)
        scale = 1;
    const qx::CRect client = Normalized(GetClientRect());
    qx::CRect picture = client;
    const double old_font_factor = CAnnotate::GetFontFactor();
    bool scaled = false;
    if (ask_size) {
        bool image_size = false;
        picture = ChosenPictureRect(true, scale, &image_size);
        if (scale > 1) {
            const int w = image_size ? ClipboardImageWidth : client.Width();
            const int h = image_size ? ClipboardImageHeight : client.Height();
            // Font and line sizes do not follow from the frame size, so they are enlarged along
            // with it; otherwise text and lines would look too small in the larger picture.
            CAnnotate::SetFontFactor(old_font_factor * scale);
            ScaleTileLineWidths(scale);
            scaled = true;
            picture = qx::CRect(0, 0, w * scale - 1, h * scale - 1);
        }
    }
    // Has to run before a return that follows the scaling; clearing scaled makes a second call do
    // nothing.
    auto undo_scaling = [&] {
        if (!scaled)
            return;
        CAnnotate::SetFontFactor(old_font_factor);
        ScaleTileLineWidths(-scale);
        scaled = false;
    };
    const PictureFrame frame = MeasurePicture(picture);
    // A window 1000 wide at scale 6 gives 5999 pixels, past the limit of 5120, and the copy is
    // refused.
    if (frame.pixels.cx < 1 || frame.pixels.cy < 1 || frame.pixels.cx > kBitmapMaxSide ||
        frame.pixels.cy > kBitmapMaxSide) {
        undo_scaling();
        qx::Desktop().Message("Failed to place Bitmap on clip board");
        return false;
    }
    qx::CImageBuffer image;
    std::unique_ptr<qx::CDrawContext> dc;
    if (image.Create(frame.pixels.cx, frame.pixels.cy))
        dc = qx::Desktop().CreateImageContext(image, frame.dpi);
    if (!dc) {
        undo_scaling();
        qx::Desktop().Message("Failed to save Bitmap");
        RelayoutTiles();
        return false;
    }
    dc->SetMapMode(DrawingMapMode());
    const qx::CRect layout(0, -frame.layout.cy, frame.layout.cx, 0);
    FillPictureBackground(*dc, layout, PictureBackground());
    if (file && HasActiveTile())
        DrawScreenPageOfActiveTile(*dc, file, frame);
    dc.reset();
    // The scaling is undone before RelayoutTiles, so that the window's layout is worked out with
    // the normal font factor and line widths.
    undo_scaling();
    RelayoutTiles();
    Invalidate();
    if (!qx::Desktop().SetClipboardImage(image)) {
        qx::Desktop().Message("Failed to place Bitmap on clip board");
        return false;
    }
    return true;
}

void CQuorXPSView::DrawScreenPageOfActiveTile(qx::CDrawContext& dc, CVamasFile* file, const PictureFrame& frame)
{
    // The screen page that holds the active tile, in the window's layout.
    qx::CRect client = Normalized(GetClientRect());
    // Tile rectangles are in logical units, so the client area is converted to match; the pixel
    // rectangle stays in use if no context can be had.
    if (auto reference = PreparedClientDC())
        client = LogicalClientRect(*reference);
    const int page_height = client.Height();
    const qx::CRect layout(0, -frame.layout.cy, frame.layout.cx, 0);
    int offset = 0;
    // Rounds the active tile's upper edge towards zero to a page boundary: for pages 600 high,
    // -650 / 600 is -1, the offset is -600 and the page runs from -600 down to -1200.
    if (page_height > 0)
        offset = (UpperY(m_tiles[m_active_tile].m_tile_rect) / page_height) * page_height;
    const qx::CRect page(client.left, -page_height + offset, client.right, offset);

    qx::CPoint vertical(0, 0);
    const std::string footnote = PictureFootnote();
    const int th = FootnoteHeight(dc, footnote);
    if (th > 0) {
        vertical = qx::CPoint(0, static_cast<int>(kPictureFootnoteRaise * th));
        dc.FillSolidRect(layout, m_tiles[m_active_tile].m_colour_background);
        DrawPictureFootnote(dc, footnote, layout.left + th, static_cast<int>(LowerY(layout) + kPictureFootnoteRaise * th));
    }
    std::vector<int> listed;
    // Collected before the loops below, which overwrite the rectangles this test reads.
    for (int i = 0; i < GetTileCount(); ++i)
        if (Intersects(m_tiles[i].m_tile_rect, page))
            listed.push_back(i);
    TileDrawSwitches switches;
    switches.main_frame = 0;
    const bool regions = m_sheets && m_sheets->IsRegionsPageActive() && !m_sheets->IsAnnotationHistoryPageActive();
    switches.regions_page = regions ? 1 : 0;
    switches.components_page = regions ? 1 : 0;
    int position = 0;
    // Parents in the first pass, insets in the second: insets are placed from the parent's new
    // rectangle and must be painted over it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i : listed) {
            const bool inset = m_tiles[i].m_parent_tile_index >= 0;
            if (inset != (pass == 1))
                continue;
            qx::CRect rect;
            // The inset test comes first, so position advances only for tiles that take a place in
            // the page format.
            if (!inset && m_page_format.GetTileRectWithMargins(position++, qx::CPoint(0, 0), vertical,
                                                               frame.layout.cx, frame.layout.cy, rect, 1, 1))
                LayoutPictureTile(i, dc, file, &rect);
            else
                LayoutPictureTile(i, dc, file, inset ? nullptr : &m_tiles[i].m_tile_rect);
            m_tiles[i].UpdateKeyAnnotation(file, &dc);
            m_tiles[i].Draw(&dc, file, 0, switches);
        }
    }
}

// CTileDisplay: image tiles. One image is drawn from its cached false-colour
// picture, scaled to fit the tile, with its value labels, title and length
// scale bar; a tile of several images is an overlay tile.
#include "tiles/TileDisplay.h"
#include "tiles/TileGuarded.h"
#include "tiles/ImageTileHelpers.h"

#include "images/ImageZoneMap.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace tile_detail {

// Device pixels of the surface for the scope: y down, no origins.
DeviceUnits::DeviceUnits(qx::CDrawContext* dc) : m_dc(dc), m_level(dc->SaveDC())
{
    // The initialiser list saved the state before these calls change the mapping, so the
    // destructor can give the view its own units back.
    m_dc->SetMapMode(qx::MapMode::Text);
    m_dc->SetViewportOrg(qx::CPoint(0, 0));
    m_dc->SetWindowOrg(qx::CPoint(0, 0));
}

DeviceUnits::~DeviceUnits()
{
    // Pixel units end here on every way out of the scope, early returns included. Code that needs
    // the view's logical units, such as the label placing in DrawImageTile, has to run after this.
    m_dc->RestoreDC(m_level);
}

// Works in the units the context has at the call; up is +1 or -1 and points away from the image's
// top edge. The length is half the field of view rounded down to a whole number, so the bar covers
// at most half the image. A field of 5 on an image 600 wide gives the text "2 um" and a bar of 2 /
// 5 * 600 = 240.
void DrawScaleBar(qx::CDrawContext* dc, const CVamasBlock& block, int image_left, int image_right, int image_top,
                  int up, const qx::LogFont& font, qx::COLORREF colour, qx::COLORREF background, int limit_x,
                  bool from_right)
{
    // Both start above the 1e36 limit, so a field of view that is not filled in ends at the check
    // below and no bar is drawn.
    double field_of_view = 1e37, height = 1e37;
    block.GetFieldOfView(field_of_view, height);
    // Written as a negated range test so that NaN, which fails both comparisons, is turned away
    // together with zero and negative fields.
    if (!(field_of_view > 0.0 && field_of_view < 1e36))
        return;
    const int length = image_right - image_left;
    double half = std::floor(field_of_view / 2.0);
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined.
    int bar = static_cast<int>(std::clamp(half / field_of_view * length, -1e9, 1e9));
    std::string text;
    // A field below 2 rounds down to a half of 0, so the length is worked out again in
    // thousandths. A field of 1.5 gives floor(1500 / 2) = 750, the text "750 nm" and a bar of half
    // the image.
    if (bar == 0) {
        half = std::floor(field_of_view * 1000.0 / 2.0);
        bar = static_cast<int>(std::clamp(half / (field_of_view * 1000.0) * length, -1e9, 1e9));
        text = qx::Format("%lg nm", half);
    } else {
        text = qx::Format("%lg um", half);
    }
    const qx::LogFont old_font = dc->SelectFont(font);
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    const qx::COLORREF old_text = dc->SetTextColor(colour);
    const qx::COLORREF old_bk = dc->SetBkColor(background);
    // The text height is the unit for the vertical distances below, so bar and text keep their
    // proportions when the font changes.
    const int tb = dc->GetTextExtent(text).cy;
    int left = from_right ? image_right - bar : image_left;
    int right = from_right ? image_right : image_left + bar;
    // A bar that starts at the left edge must end before limit_x, where DrawImageTile puts its
    // maximum label. It moves left by the overshoot plus one text height: with right 320, limit
    // 300 and tb 12 the shift is 32 and the bar ends at 288. Its start may then lie left of the
    // image.
    if (!from_right && limit_x < right) {
        const int shift = right - limit_x + tb;
        left -= shift;
        right -= shift;
    }
    // The text box reaches from 1.5 to 2.7 text heights off the image's top edge. Its corners come
    // out in opposite order for the two signs of up, hence the NormalizeRect before the box is
    // shrunk.
    qx::CRect r(left, image_top + up * static_cast<int>(1.5 * tb), right, image_top + up * static_cast<int>(2.7 * tb));
    r.NormalizeRect();
    // The bar is a thin slice of the text box moved back towards the image. With tb 20 and up +1
    // the box is 30 to 54 above the edge, shrinking by 10 at both ends leaves 40 to 44, and the
    // move by -35 puts the bar at 5 to 9.
    qx::CRect strip = r;
    const int shrink = static_cast<int>(0.5 * tb);
    strip.top += shrink;
    strip.bottom -= shrink;
    strip.OffsetRect(0, up * static_cast<int>(-1.75 * tb));
    strip.NormalizeRect();
    dc->FillSolidRect(strip, colour);
    dc->DrawText(text, r, qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX);
    dc->SetBkColor(old_bk);
    dc->SetTextColor(old_text);
    dc->SetBkMode(old_mode);
    dc->SelectFont(old_font);
}

}  // namespace tile_detail

namespace {

using tile_detail::DeviceUnits;

// +1 when logical y grows upward (the view's metric modes), else -1.
int ImageUpSign(const qx::CDrawContext* dc)
{
    return dc->ScaleY() < 0.0 ? 1 : -1;
}

}  // namespace

// The describe lines are drawn even when the image could not be, but the returned value is that of
// the image alone.
int CTileDisplay::DrawSingleImage(qx::CDrawContext* dc, CVamasFile* file, int active, int erase)
{
    const int result = DrawImageTile(dc, file, active, erase);
    if (dc)
        DrawImageDescribeLines(dc, erase);
    return result;
}

int CTileDisplay::DrawImages(qx::CDrawContext* dc, CVamasFile* file, int active, int erase)
{
    return DrawOverlayTile(dc, file, active, erase);
}

// Each plane is built into the same m_image_bitmap, so after the loop the bitmap and
// m_image_transform belong to the plane drawn last. The first plane that fails ends the drawing
// with 0, and the planes already on the surface stay there.
int CTileDisplay::DrawImagePlanes(qx::CDrawContext* dc, CVamasFile* file, int active)
{
    if (!dc || !file || m_blocks.empty())
        return 0;
    ClipToTileRect(dc);
    dc->FillSolidRect(m_tile_rect, m_colour_background);
    // From the back plane to the front one; the first drawn carries the
    // colour bar, and with 3D planes the first and last blocks are framed.
    const int n = static_cast<int>(m_blocks.size());
    for (int i = 0; i < n; ++i) {
        // With three blocks the slots run 2, 1, 0, or 0, 1, 2 when m_reverse_flag is set;
        // first_drawn is the slot of i = 0 in either order.
        const int slot = m_reverse_flag ? i : n - 1 - i;
        const int first_drawn = m_reverse_flag ? 0 : n - 1;
        const int graph_box = m_draw_graph_box;
        if (m_draw_3D_planes && (slot == 0 || slot == n - 1))
            m_draw_graph_box = 1;
        const int built = BuildImageBitmap(file, active, &m_image_bitmap, slot, slot == first_drawn ? 1 : 0, 1);
        // The frame setting is put back before the result is tested, so that the early return does
        // not leave the tile framed for later draws.
        m_draw_graph_box = graph_box;
        if (!built)
            return 0;
        m_image_cached = 1;
        // The block's client corners are in logical units, while the picture is fitted in pixels,
        // so they go through LPtoDP first. The conversion must happen before DeviceUnits replaces
        // the mapping.
        const CBlockTransform& t = m_blocks[static_cast<std::size_t>(slot)].GetTransform();
        qx::CRect plane(t.GetClientX1(), t.GetClientY1(), t.GetClientX2(), t.GetClientY2());
        plane.NormalizeRect();
        qx::CRect device = dc->LPtoDP(plane);
        device.NormalizeRect();
        const int bw = m_image_bitmap.Width(), bh = m_image_bitmap.Height();
        const CVamasBlock* block = file->GetBlock(m_blocks[static_cast<std::size_t>(slot)].GetBlockIndex());
        int w = 0, h = 0;
        if (!block || !block->GetImageDimensions(w, h) || bw < 1 || bh < 1)
            return 0;
        // The smaller ratio keeps the whole bitmap inside the plane without distorting it: a
        // bitmap of 200 by 100 in a plane of 400 by 300 gets min(2, 3) = 2. Centring uses the
        // image size w by h, so anything the bitmap holds beyond it extends to the right and
        // below.
        const double o = std::min(static_cast<double>(device.Width()) / bw, static_cast<double>(device.Height()) / bh);
        const int iw = static_cast<int>(o * w), ih = static_cast<int>(o * h);
        const qx::CPoint centre = device.CenterPoint();
        const int x0 = centre.x - iw / 2, y0 = centre.y - ih / 2;
        tile_detail::Guarded([&] {
            m_image_transform = CTransform(qx::CPoint(0, h), qx::CPoint(w, 0), CDataPoint(0.0, o * h),
                                           CDataPoint(o * w, 0.0));
        });
        DeviceUnits units(dc);
        dc->StretchImage(m_image_bitmap, qx::CRect(x0, y0, x0 + static_cast<int>(o * bw), y0 + static_cast<int>(o * bh)));
    }
    return 1;
}

int CTileDisplay::DrawImageDescribeLines(qx::CDrawContext* dc, int erase)
{
    if (dc && (m_draw_block_comments || m_draw_acquisition_parameters))
        DrawDescribeLines(dc, erase);
    return 1;
}

int CTileDisplay::DrawDefinedImage(qx::CDrawContext* dc, qx::CPoint device_position) const
{
    const qx::CImageBuffer& bitmap = CImageZoneMap::Instance().m_bitmap;
    if (!dc || bitmap.IsEmpty())
        return 0;
    // Unscaled, its lower-left corner on the given point (the tile's lower
    // left corner), so that it shows inside the tile.
    DeviceUnits device(dc);
    // In device pixels y grows downward, so the top is the given y less the height: a picture 50
    // high placed at y 400 covers 350 to 400.
    dc->StretchImage(bitmap, qx::CRect(device_position.x, device_position.y - bitmap.Height(),
                                       device_position.x + bitmap.Width(), device_position.y));
    return 1;
}

// Besides drawing, this sets the state that other methods read afterwards: the cached bitmap,
// m_image_transform and the tile's axis ranges and types. A failed build or missing image
// dimensions give 0.
int CTileDisplay::DrawImageTile(qx::CDrawContext* dc, CVamasFile* file, int active, int erase)
{
    if (!dc || !file || m_blocks.empty())
        return 0;
    // The picture is built when the flag is clear and reused after that, so a change to what the
    // picture shows has to clear m_image_cached to become visible. The flag is set after a
    // successful build, so a failed one is tried again.
    if (!m_image_cached) {
        if (!BuildImageBitmap(file, active, &m_image_bitmap, 0, 1, 0))
            return 0;
        m_image_cached = 1;
    }
    ClipToTileRect(dc);
    if (erase)
        dc->FillSolidRect(m_tile_rect, m_colour_background);
    qx::CRect device_rect = dc->LPtoDP(m_tile_rect);
    device_rect.NormalizeRect();
    const qx::CPoint centre((device_rect.left + device_rect.right) / 2, (device_rect.top + device_rect.bottom) / 2);

    const CVamasBlock* block = file->GetBlock(m_blocks[0].GetBlockIndex());
    int w = 0, h = 0;
    if (!block || !block->GetImageDimensions(w, h) || w <= 0 || h <= 0)
        return 0;
    const std::string display_max = qx::Format("%.1lf", m_image_scale_upper);
    const std::string display_min = qx::Format("%.1lf", m_image_scale_lower);
    const std::string data_max = qx::Format("Max: %.1lf", m_image_max);
    const std::string data_min = qx::Format("Min: %.1lf", m_image_min);

    // Without a bitmap the image's own size stands in, so the labels and the title still find
    // their places although no picture is drawn.
    const int bw = m_image_bitmap.IsEmpty() ? w : m_image_bitmap.Width();
    const int bh = m_image_bitmap.IsEmpty() ? h : m_image_bitmap.Height();
    const int sx = device_rect.Width(), sy = device_rect.Height();
    const int mx = static_cast<int>(0.075 * sx), my = static_cast<int>(0.075 * sy);
    double o = 1.0;
    int iw = w, ih = h;
    if (sx >= bw && sy >= bh) {
        // Enlarging starts from a whole factor and loses a tenth at a time until the bitmap leaves
        // room for three side margins across and four down. A bitmap of 200 by 200 in a tile of
        // 1000 by 1000 has margins of 75: 5 falls through 4.5, 4.05 and 3.645 to about 3.28, where
        // 656 + 300 fits.
        o = std::min(std::floor(static_cast<double>(sx) / bw), std::floor(static_cast<double>(sy) / bh));
        while ((o * bw + 3 * mx > sx || o * bh + 4 * my > sy) && o > 0.3)
            o *= 0.9;
        iw = static_cast<int>(o * w);
        ih = static_cast<int>(o * h);
    } else {
        // Reducing works with a divisor that grows by 0.5. A bitmap of 2000 by 1000 in a tile of
        // 1000 by 1000 starts at 2, is still too wide at 2.5 (800 + 225) and fits at 3. A tile of
        // no width makes the ratio infinite; the bound of 1000 then keeps it out of the loop and o
        // becomes 0.
        double d = std::max(std::floor(static_cast<double>(bw) / sx), std::floor(static_cast<double>(bh) / sy));
        while (d >= 1.0 && d < 1000.0 && (bw / d + 3 * mx > sx || bh / d + 4 * my > sy))
            d += 0.5;
        d = std::max(d, 1.0);
        iw = static_cast<int>(w / d);
        ih = static_cast<int>(h / d);
        o = 1.0 / d;
    }
    // The image proper (iw by ih) is centred, while W and H cover the whole bitmap, which may be
    // larger. The same centring is repeated in GetImageOrigin, so the two must change together.
    const int x0 = centre.x - iw / 2, y0 = centre.y - ih / 2;
    const int W = static_cast<int>(o * bw), H = static_cast<int>(o * bh);

    if (m_image_cached && !m_image_bitmap.IsEmpty()) {
        tile_detail::Guarded([&] {
            // Maps image pixels to drawn pixels: w goes to o * w and h to o * h. GetImageDrawnSize
            // reads the drawn size back from this transform.
            m_image_transform = CTransform(qx::CPoint(0, h), qx::CPoint(w, 0), CDataPoint(0.0, o * h),
                                           CDataPoint(o * w, 0.0));
        });
        DeviceUnits device(dc);
        dc->StretchImage(m_image_bitmap, qx::CRect(x0, y0, x0 + W, y0 + H));
    }
    // The tile's ranges become the drawn size in pixels, counted from 1, so each draw at another
    // scale overwrites them.
    m_min_abscissa = 1.0;
    m_max_abscissa = iw;
    m_min_ordinate = 1.0;
    m_max_ordinate = ih;
    m_abscissa_type = 1;
    m_ordinate_type = 1;
    m_arbitrary_unit_flag = 0;

    // Labels in the view's logical units.
    const int up = ImageUpSign(dc);
    // These conversions must come after the DeviceUnits scope has closed; inside it the context's
    // logical units would be pixels and the labels would land in the wrong place.
    const qx::CPoint top_left = dc->DPtoLP(qx::CPoint(x0, y0));
    const qx::CPoint top_right = dc->DPtoLP(qx::CPoint(x0 + W, y0));
    const qx::CPoint bottom_right = dc->DPtoLP(qx::CPoint(x0 + W, y0 + H));
    const qx::CPoint image_right = dc->DPtoLP(qx::CPoint(x0 + iw, y0));
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(m_data_area_font, dc));
    const qx::COLORREF old_text = dc->SetTextColor(m_data_area_colour);
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    const int th = dc->GetTextExtent(display_min).cy;
    // Measured while the data area font is still selected. The value is used again below as the
    // limit that keeps the scale bar clear of the maximum label.
    const int max_label_x = top_right.x - dc->GetTextExtent(data_max).cx;
    // In the first layout the limits of the colour scale stand right of the bitmap and the data's
    // own maximum and minimum above and below it. In the second the limits alone are written,
    // flush with the bitmap's right edge.
    if (m_label_y_axis && m_display_y_minor_tickmarks) {
        dc->TextOut(top_right.x + th / 3, top_right.y, display_max);
        dc->TextOut(bottom_right.x + th / 3, bottom_right.y + up * th, display_min);
        dc->TextOut(max_label_x, top_right.y + up * th, data_max);
        dc->TextOut(max_label_x, bottom_right.y, data_min);
    } else if (m_label_y_axis) {
        dc->TextOut(top_right.x - dc->GetTextExtent(display_max).cx, top_right.y + up * th, display_max);
        dc->TextOut(bottom_right.x - dc->GetTextExtent(display_min).cx, bottom_right.y, display_min);
    }
    dc->SetTextColor(old_text);
    dc->SelectFont(old_font);
    if (m_draw_title || m_draw_title_using_sampleid || m_draw_title_from_text) {
        const qx::LogFont heading = CreateTileFont(m_heading_font, dc);
        const qx::LogFont previous = dc->SelectFont(heading);
        const qx::COLORREF previous_colour = dc->SetTextColor(m_heading_colour);
        const int centre_x = (top_left.x + top_right.x) / 2;
        if (m_title_formula_mode) {
            int width = 0;
            // The first call is made for the width it returns, from which the second call centres
            // the title.
            CAnnotate::DrawMarkupText(dc, 0, 0, m_heading_font, m_heading_text, width, 1, 0);
            CAnnotate::DrawMarkupText(dc, centre_x - width / 2, bottom_right.y - up * th, m_heading_font,
                                      m_heading_text, width, 0, 0);
        } else {
            dc->TextOut(centre_x - dc->GetTextExtent(m_heading_text).cx / 2, bottom_right.y - up * th,
                        m_heading_text);
        }
        dc->SetTextColor(previous_colour);
        dc->SelectFont(previous);
    }
    dc->SetBkMode(old_mode);

    // The bar is measured against image_right, the edge of the image itself, and not against the
    // bitmap's edge, because the field of view belongs to the image.
    if (m_label_x_axis)
        tile_detail::DrawScaleBar(dc, *block, top_left.x, image_right.x, top_left.y, up,
                                  CreateTileFont(m_horizontal_label_font, dc), m_horizontal_label_colour,
                                  m_colour_background, max_label_x, false);
    DrawLineScanOverlay(dc, file, m_blocks[0].GetBlockIndex(), x0, y0, iw, ih, o);
    if (active)
        DrawActiveImageHeading(dc, qx::CPoint(device_rect.left, device_rect.bottom));
    return 1;
}

// The heading rectangle is in logical units, as CalcLayout left it, while device_corner is in
// pixels because DrawDefinedImage switches to them.
void CTileDisplay::DrawActiveImageHeading(qx::CDrawContext* dc, qx::CPoint device_corner) const
{
    dc->DrawEdgeRaised(m_heading_rect);
    dc->FillSolidRect(m_heading_rect, GetHighlightColour());
    if (m_colour_scale_type == 7)
        DrawDefinedImage(dc, device_corner);
}

// Gives the upper left pixel of the drawn image. When the file or the block is missing it returns
// 1 and leaves x and y as they were, so callers should set them beforehand.
int CTileDisplay::GetImageOrigin(qx::CDrawContext* dc, CVamasFile* file, int& x, int& y)
{
    if (!dc || m_blocks.empty())
        return 0;
    if (!file || !file->GetBlock(m_blocks[0].GetBlockIndex()))
        return 1;
    int W = 0, H = 0;
    if (!GetImageDrawnSize(dc, file, W, H))
        return 0;
    qx::CRect r = dc->LPtoDP(m_tile_rect);
    r.NormalizeRect();
    x = (r.left + r.right) / 2 - W / 2;
    y = (r.top + r.bottom) / 2 - H / 2;
    return 1;
}

// The size comes from m_image_transform, so it describes the latest draw and has to be asked for
// after one. An image 200 wide drawn at a scale of 2 gives 400. A missing block gives 1 with both
// sizes 0.
int CTileDisplay::GetImageDrawnSize(qx::CDrawContext* dc, CVamasFile* file, int& width, int& height)
{
    width = height = 0;
    if (!dc || m_blocks.empty())
        return 0;
    const CVamasBlock* block = file ? file->GetBlock(m_blocks[0].GetBlockIndex()) : nullptr;
    if (!block)
        return 1;
    int w = 0, h = 0;
    if (!block->GetImageDimensions(w, h))
        return 0;
    width = static_cast<int>(std::clamp(m_image_transform.ClientToX(w), -1e9, 1e9));
    height = static_cast<int>(std::clamp(m_image_transform.ClientToY(h), -1e9, 1e9));
    return 1;
}

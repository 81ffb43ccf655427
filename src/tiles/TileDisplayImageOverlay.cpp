// CTileDisplay: overlay image tiles. Up to four images of one size become
// the red, green, blue and grey channels of one picture, each with its own
// contrast stretch, beside a key of colour-mixing bars.
#include "tiles/TileDisplay.h"
#include "tiles/ImageTileHelpers.h"
#include "tiles/TileGuarded.h"

#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/ImageLines.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

using tile_detail::DeviceUnits;

// One channel: its block's values scaled to bytes.
struct OverlayChannel {
    // Stays null when the tile has no such channel or its block was not found; the key bars test
    // it to decide what to draw.
    const CVamasBlock* block = nullptr;
    // One byte per pixel, row after row. It first holds levels within the chosen range and then,
    // in place, the stretched bytes; empty means the channel contributes 0.
    std::vector<unsigned char> plane;
    // The extremes of the data themselves, whatever range is chosen for display.
    double data_min = 0.0, data_max = 0.0;
    // The data values at the two cuts of the stretch, quoted in the captions and used as limit
    // lines.
    double display_min = 0.0, display_max = 0.0;
};

// Levels of one channel; false when its range is empty.
bool ScaleChannel(OverlayChannel& c, const double* v, int count, int autoscale, double& range_min, double& range_max)
{
    // Reading v[0] requires at least one value. The caller ensures it by rejecting an empty image
    // and a count other than W * H.
    double lo = v[0], hi = v[0];
    for (int i = 1; i < count; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
    }
    c.data_min = lo;
    c.data_max = hi;
    // The range is passed by reference, so autoscale overwrites the tile's stored limits. Without
    // it the stored limits are used as they stand.
    if (autoscale) {
        range_min = lo;
        range_max = hi;
    }
    const double min = range_min, max = range_max;
    // The negated comparison also refuses a NaN range. A constant image under autoscale ends here,
    // and the caller then gives up the whole picture.
    if (!(std::fabs(max - min) >= 1e-200))
        return false;
    // The histogram is spread over the data's own extremes, while pixel levels use the chosen
    // range. With a fixed range the data may still be constant, so 1.0 avoids a division by zero.
    double dr = hi - lo;
    if (!(dr >= 1e-200))
        dr = 1.0;
    // The histogram and each pixel's level in one pass; the stretch is a
    // table once the cuts are known.
    std::array<long long, 256> bins{};
    c.plane.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double b = 255.0 * (v[i] - lo) / dr;
        // The maximum gives b = 255 and goes to the last bin. A NaN fails the first comparison and
        // is counted in bin 0, so the index stays within the table.
        bins[static_cast<std::size_t>(b >= 0.0 ? (b < 255.0 ? static_cast<int>(b) : 255) : 0)]++;
        c.plane[static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(CTileDisplay::ScaleToPaletteIndex((v[i] - min) / (max - min)));
    }
    long long total = count;
    const auto fullest = std::max_element(bins.begin(), bins.end());
    // A dominant lowest bin, such as a dark background, is left out of the count so that it does
    // not fix the cuts. With 8000 of 10000 pixels in bin 0 the threshold becomes 200 instead of
    // 1000. max_element returns the first maximum, so a tie also picks bin 0.
    if (fullest == bins.begin()) {
        total -= bins[0];
        bins[0] = 0;
    }
    const long long threshold = static_cast<long long>(0.1 * static_cast<double>(total));
    // Each cut is the first bin, counted from its own end, at which the running sum exceeds a
    // tenth of the counted pixels. These starting values remain if no bin has any count left.
    int low = 255, high = 0;
    for (long long i = 0, sum = 0; i < 256; ++i)
        if ((sum += bins[static_cast<std::size_t>(i)]) > threshold) {
            low = static_cast<int>(i);
            break;
        }
    for (long long i = 255, sum = 0; i >= 0; --i)
        if ((sum += bins[static_cast<std::size_t>(i)]) > threshold) {
            high = static_cast<int>(i);
            break;
        }
    // The stretch divides by high - low, so a single bin is widened by one level: upward, or
    // downward when it is already 255.
    if (low == high) {
        if (high < 255)
            ++high;
        else
            --low;
    }
    // A fixed range keeps the full span, which makes the display limits equal to that range and
    // the stretch table an identity.
    if (!autoscale) {
        low = 0;
        high = 255;
    }
    // Cuts become data values again: for a range of 100 to 610 a cut at 51 is 100 + 510 * 51 / 255
    // = 202.
    c.display_max = min + (max - min) * high / 255.0;
    c.display_min = min + (max - min) * low / 255.0;
    std::array<unsigned char, 256> stretch{};
    // Levels outside the cuts saturate and those between spread over the full byte. With cuts at
    // 50 and 152, level 101 becomes 51 * 255 / 102 = 127.
    for (int l = 0; l < 256; ++l) {
        int byte = 0;
        if (l < low)
            byte = 0;
        else if (l > high)
            byte = 255;
        else if (high > low)
            byte = (l - low) * 255 / (high - low);
        stretch[static_cast<std::size_t>(l)] = static_cast<unsigned char>(byte);
    }
    for (unsigned char& level : c.plane)
        level = stretch[level];
    return true;
}

}  // namespace

// Reads the channels, composes them pixel by pixel, then adds the key and the zone outlines.
// Members are set along the way, so a return of 0 can leave axis limits and channel ranges already
// changed.
int CTileDisplay::BuildOverlayBitmap(CVamasFile* file)
{
    if (!file || m_blocks.size() < 2)
        return 0;
    std::array<OverlayChannel, 4> ch;
    const int channels = std::min<int>(4, static_cast<int>(m_blocks.size()));
    int W = 0, H = 0;
    // Each channel has its own stored range, in the order of the blocks; the fourth, grey, shares
    // the tile's general colour scale limits.
    std::array<double*, 4> mins = {&m_overlay_red_min, &m_overlay_green_min, &m_overlay_blue_min, &m_colour_scale_min};
    std::array<double*, 4> maxs = {&m_overlay_red_max, &m_overlay_green_max, &m_overlay_blue_max, &m_colour_scale_max};
    for (int k = 0; k < channels; ++k) {
        // A block that is not found only leaves its channel dark, whereas one of another size or
        // without usable values fails the whole picture.
        const CVamasBlock* block = file->GetBlock(m_blocks[static_cast<std::size_t>(k)].GetBlockIndex());
        if (!block)
            continue;
        int w = 0, h = 0;
        if (!block->GetImageDimensions(w, h))
            return 0;
        // The first block fixes the size that the others must match. Axes count pixels from 1.
        if (k == 0) {
            W = w;
            H = h;
            m_min_abscissa = 1.0;
            m_max_abscissa = W;
            m_min_ordinate = 1.0;
            m_max_ordinate = H;
            m_abscissa_type = 1;
            m_ordinate_type = 1;
            m_arbitrary_unit_flag = 0;
        } else if (w != W || h != H) {
            return 0;
        }
        int count = 0;
        const double* values = nullptr;
        // The product is formed in long long because W * H could exceed int.
        if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) || !values || W <= 0 || H <= 0 ||
            static_cast<long long>(count) != static_cast<long long>(W) * H)
            return 0;
        ch[static_cast<std::size_t>(k)].block = block;
        if (!ScaleChannel(ch[static_cast<std::size_t>(k)], values, count, m_autoscale_flag, *mins[k], *maxs[k]))
            return 0;
    }
    // The zone outlines at the end dereference this block, so the picture cannot go on without it.
    if (!ch[0].block)
        return 0;
    // DrawLineScanOverlay scales its profile and limit lines with these four values, so both refer
    // to the first channel.
    m_image_min = ch[0].data_min;
    m_image_max = ch[0].data_max;
    m_image_scale_lower = ch[0].display_min;
    m_image_scale_upper = ch[0].display_max;
    m_image2_min = ch[1].data_min;
    m_image2_max = ch[1].data_max;
    m_image2_scale_lower = ch[1].display_min;
    m_image2_scale_upper = ch[1].display_max;
    m_image3_min = ch[2].data_min;
    m_image3_max = ch[2].data_max;
    m_image3_scale_lower = ch[2].display_min;
    m_image3_scale_upper = ch[2].display_max;

    // Bar width and gap are about one percent of the shorter side, with minimums for small images.
    // For 256 by 256 both are 2, and three channels give a width of 256 + 18 + 6 = 280. The space
    // is reserved even when the key is not drawn.
    const int b = std::max(1, static_cast<int>(0.01 * std::min(W, H)));
    const int g = std::max(2, static_cast<int>(0.01 * std::min(W, H)));
    const int width = m_blocks.size() >= 3 ? W + 9 * b + 3 * g : W + 3 * b + g;
    if (!m_image_bitmap.Create(width, H, m_colour_background))
        return 0;

    const std::size_t n = static_cast<std::size_t>(W) * H;
    static const std::vector<unsigned char> none;
    // Yields null for a channel without a full plane, which the pixel loop reads as 0.
    auto plane = [&](int k) -> const unsigned char* {
        const auto& p = ch[static_cast<std::size_t>(k)].plane;
        return p.size() == n ? p.data() : nullptr;
    };
    const unsigned char *R = plane(0), *G = plane(1), *B = plane(2), *K = plane(3);
    const bool grey = m_blocks.size() >= 4;
    const std::uint32_t frame = qx::CImageBuffer::ToPixel(m_data_area_colour);
    for (int y = 0; y < H; ++y) {
        std::uint32_t* row = m_image_bitmap.Row(y);
        for (int x = 0; x < W; ++x) {
            // The frame replaces the outermost two pixels on each side of the image rather than
            // adding to its size.
            if (m_draw_graph_box && (x <= 1 || x >= W - 2 || y <= 1 || y >= H - 2)) {
                row[x] = frame;
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(y) * W + x;
            const int r = R ? R[i] : 0, gr = G ? G[i] : 0, bl = B ? B[i] : 0;
            std::uint32_t p = 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) |
                              (static_cast<std::uint32_t>(gr) << 8) | static_cast<std::uint32_t>(bl);
            if (grey) {
                const int k = K ? K[i] : 0;
                // Where the three colours are all 0, the grey channel shows at 40 percent: k = 200
                // gives 80.
                if (r == 0 && gr == 0 && bl == 0) {
                    const int v = static_cast<int>(0.4 * k);
                    p = 0xFF000000u | (v << 16) | (v << 8) | v;
                } else {
                    // Elsewhere colour keeps 60 percent and grey adds two thirds of its 40. With k
                    // = 200 and r = 100, red becomes 53 + 60 = 113. The largest sum is about 68 +
                    // 153 = 221, so no channel spills into the next one's bits.
                    const int kk = static_cast<int>(0.4 * k * 2.0 / 3.0);
                    p = 0xFF000000u | (static_cast<std::uint32_t>(kk + 0.6 * r) << 16) |
                        (static_cast<std::uint32_t>(kk + 0.6 * gr) << 8) | static_cast<std::uint32_t>(kk + 0.6 * bl);
                }
            }
            row[x] = p;
        }
    }

    // Colour-mixing bars: red-yellow-green, green-cyan-blue, blue-magenta-red.
    if (m_label_y_axis) {
        const bool red = ch[0].block != nullptr, green = ch[1].block != nullptr, blue = ch[2].block != nullptr;
        struct Bar {
            int r, g, b;
            bool drawn;
        };
        // Mixed bars need both of their channels. Two blocks therefore show only the first three,
        // and three blocks show all nine.
        const Bar bars[9] = {{1, 0, 0, red},          {1, 1, 0, red && green},  {0, 1, 0, green},
                             {0, 1, 0, green && blue}, {0, 1, 1, green && blue}, {0, 0, 1, green && blue},
                             {0, 0, 1, red && blue},   {1, 0, 1, red && blue},   {1, 0, 0, red && blue}};
        int base = W + g, slot = 0;
        for (int k = 0; k < 9; ++k) {
            if (bars[k].drawn) {
                // Only drawn bars advance the slot, so omitted ones leave no hole of their width.
                if (k > 0)
                    ++slot;
                const int x = base + slot * b;
                for (int y = 0; y < H; ++y) {
                    // Brightness falls from 255 in the top row: with H = 100, row 25 gives 255 -
                    // 63 = 192.
                    const int I = 255 - std::clamp(static_cast<int>(255.0 * y / H), 0, 255);
                    const std::uint32_t p = qx::CImageBuffer::ToPixel(qx::RGB(bars[k].r * I, bars[k].g * I, bars[k].b * I));
                    // Start and length are both limited to the bitmap's width, so a bar cannot
                    // write past the end of the row.
                    std::fill_n(m_image_bitmap.Row(y) + std::min(x, width), std::max(0, std::min(b, width - x)), p);
                }
            }
            // One extra pixel separates the groups of three.
            if (k == 2 || k == 5)
                ++base;
        }
    }

    // Zone outlines of the red channel's block.
    std::unique_ptr<qx::CDrawContext> text_dc;
    // Without a desktop there is no text context; the outlines are still written straight into the
    // pixels, only the zone numbers are missing.
    if (qx::HasDesktop())
        text_dc = qx::Desktop().CreateImageContext(m_image_bitmap);
    qx::LogFont small = m_data_area_font;
    // Integer division can shrink the height to almost nothing: -12 gives -3, which is then
    // replaced by -4.
    small.height = m_data_area_font.height / 4;
    if (std::abs(small.height) < 4)
        small.height = -4;
    int number = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const image_lines::Zone& box : image_lines::Zones(*ch[0].block, pass == 1)) {
            const qx::CPoint& a = box.first;
            const qx::CPoint& c = box.second;
            // The number advances before the bounds test and runs on through both passes, so a
            // skipped zone keeps its number and does not renumber later ones.
            const int zone = number++;
            // The writes below are not clipped, so a zone that reaches outside the image or has
            // its corners out of order is left out whole.
            if (!(a.x >= 0 && a.x <= c.x && c.x < W && a.y >= 0 && a.y <= c.y && c.y < H))
                continue;
            const qx::COLORREF colour = pass == 0 ? qx::RGB(0, 255, 0) : qx::RGB(255, 0, 0);
            const std::uint32_t p = qx::CImageBuffer::ToPixel(colour);
            // The outline is two pixels thick, growing inward. For a zone one row high a.y + 1
            // lies beyond c.y, and the test drops it.
            for (int y : {a.y, a.y + 1, c.y, c.y - 1})
                if (y >= a.y && y <= c.y)
                    std::fill(m_image_bitmap.Row(y) + a.x, m_image_bitmap.Row(y) + c.x + 1, p);
            for (int y = a.y; y <= c.y; ++y)
                for (int x : {a.x, a.x + 1, c.x, c.x - 1})
                    if (x >= a.x && x <= c.x)
                        m_image_bitmap.Row(y)[x] = p;
            if (text_dc) {
                text_dc->SelectFont(small);
                text_dc->SetTextColor(colour);
                const std::string text = qx::Format("%d", zone);
                const qx::CSize e = text_dc->GetTextExtent(text);
                text_dc->TextOut((a.x + c.x) / 2 - e.cx / 2, (a.y + c.y) / 2 - e.cy / 2, text);
            }
        }
    }
    return 1;
}

// Fits the cached picture into the tile, then lays captions, scale bar and overlays over it. The
// tile is erased before the picture is built, so a failed build can leave it blank.
int CTileDisplay::DrawOverlayTile(qx::CDrawContext* dc, CVamasFile* file, int active, int erase)
{
    if (!dc || !file || m_blocks.size() < 2)
        return 0;
    ClipToTileRect(dc);
    if (erase)
        dc->FillSolidRect(m_tile_rect, m_colour_background);
    // The bitmap is rebuilt only while this flag is 0, so whatever changes the picture must clear
    // it or the previous one is drawn again. A failed build leaves it 0 and the next draw tries
    // again.
    if (!m_image_cached) {
        qx::WaitCursor wait;
        if (!BuildOverlayBitmap(file))
            return 0;
        m_image_cached = 1;
    }
    const qx::LogFont data_font = CreateTileFont(m_data_area_font, dc);
    qx::LogFont old_font = dc->SelectFont(data_font);
    const int tH = dc->GetTextExtent("T").cy;
    dc->SelectFont(old_font);

    // Fitting is done in device pixels, and the conversion may swap the edges, hence the
    // normalisation.
    qx::CRect device_rect = dc->LPtoDP(m_tile_rect);
    device_rect.NormalizeRect();
    const qx::CPoint C = device_rect.CenterPoint();
    const CVamasBlock* red = file->GetBlock(m_blocks[0].GetBlockIndex());
    int W = 0, H = 0;
    if (!red || !red->GetImageDimensions(W, H) || W <= 0 || H <= 0)
        return 0;
    // BuildOverlayBitmap makes the same check, but it does not run when the bitmap is cached.
    for (std::size_t k = 1; k < 3 && k < m_blocks.size(); ++k) {
        const CVamasBlock* other = file->GetBlock(m_blocks[k].GetBlockIndex());
        int w = 0, h = 0;
        if (other && (!other->GetImageDimensions(w, h) || w != W || h != H))
            return 0;
    }
    // The bitmap is wider than the image by the key, and the fit must allow for both.
    const int bW = m_image_bitmap.IsEmpty() ? W : m_image_bitmap.Width();
    const int bH = m_image_bitmap.IsEmpty() ? H : m_image_bitmap.Height();
    // Lines of text to keep free in height, more of them when there are three captions.
    const int k = m_blocks.size() >= 3 ? 5 : 3;
    const int cx = device_rect.Width(), cy = device_rect.Height();
    if (cx < 1 || cy < 1)
        return 0;
    double s = 1.0;
    // Enlarging starts at a whole factor and drops by halves until a fifth more width and the text
    // lines fit, but not below 1. A 280 by 256 bitmap in 1000 by 900 with tH = 16 and k = 5 starts
    // at 3, which needs 1008 across, and ends at 2.5.
    if (cx >= bW && cy >= bH) {
        s = std::min(std::floor(static_cast<double>(cx) / bW), std::floor(static_cast<double>(cy) / bH));
        while (s > 1.0 && (1.2 * s * bW > cx || s * bH + k * tH > cy))
            s -= 0.5;
    } else {
        // Reducing raises the divisor by halves instead. The same bitmap in 200 by 300 needs d =
        // 2, so s = 0.5. The limit of 1000 ends the search when the text alone is taller than the
        // tile, which no divisor can cure.
        double d = std::max(std::floor(static_cast<double>(bW) / cx), std::floor(static_cast<double>(bH) / cy));
        while (d >= 1.0 && d < 1000.0 && (1.2 * bW / d > cx || bH / d + k * tH > cy))
            d += 0.5;
        d = std::max(d, 1.0);
        s = 1.0 / d;
    }
    const int Wd = static_cast<int>(s * W);
    // The image alone is centred; the key hangs off its right side.
    const int x0 = static_cast<int>(C.x - s * W / 2.0), y0 = static_cast<int>(C.y - s * H / 2.0);
    const int dW = static_cast<int>(bW * s), dH = static_cast<int>(bH * s);
    if (!m_image_bitmap.IsEmpty()) {
        tile_detail::Guarded([&] {
            m_image_transform = CTransform(qx::CPoint(0, H), qx::CPoint(W, 0), CDataPoint(0.0, s * H),
                                           CDataPoint(s * W, 0.0));
        });
        DeviceUnits device(dc);
        dc->StretchImage(m_image_bitmap, qx::CRect(x0, y0, x0 + dW, y0 + dH));
    }

    // Sign of a step up the screen in logical units. It lets the captions below work with either
    // direction of the y axis.
    const int up = dc->ScaleY() < 0.0 ? 1 : -1;
    const qx::CPoint top_left = dc->DPtoLP(qx::CPoint(x0, y0));
    const qx::CPoint bottom_right = dc->DPtoLP(qx::CPoint(x0 + dW, y0 + dH));
    const qx::CPoint image_right = dc->DPtoLP(qx::CPoint(x0 + Wd, y0));
    if (m_label_y_axis) {
        int Y = bottom_right.y;
        const qx::COLORREF colours[3] = {qx::RGB(150, 0, 0), qx::RGB(0, 150, 0), qx::RGB(0, 0, 150)};
        const char* scales[3] = {" : Scale [%.1lf, %.1lf]", ": Scale [%.1lf, %.1lf]", " : Scale [%.1lf, %.1lf]"};
        const double display[3][2] = {{m_image_scale_upper, m_image_scale_lower},
                                      {m_image2_scale_upper, m_image2_scale_lower},
                                      {m_image3_scale_upper, m_image3_scale_lower}};
        const double data[3][2] = {{m_image_max, m_image_min}, {m_image2_max, m_image2_min}, {m_image3_max, m_image3_min}};
        const qx::LogFont heading = CreateTileFont(m_heading_font, dc);
        for (int c = 0; c < 3 && c < static_cast<int>(m_blocks.size()); ++c) {
            const CVamasBlock* block = file->GetBlock(m_blocks[static_cast<std::size_t>(c)].GetBlockIndex());
            if (!block)
                continue;
            const qx::LogFont previous = dc->SelectFont(heading);
            const qx::COLORREF previous_colour = dc->SetTextColor(colours[c]);
            std::string text = block->GetBlockIdentifier() + qx::Format(scales[c], display[c][0], display[c][1]);
            if (m_display_y_minor_tickmarks)
                text += qx::Format(" Data [%.1lf, %.1lf]", data[c][0], data[c][1]);
            else if (c < 2)
                text += " ";
            const qx::CSize e = dc->GetTextExtent(text);
            const int x = (top_left.x + bottom_right.x) / 2 - e.cx / 2;
            int y = Y;
            if (c == 0) {
                // The first caption starts a third of a line below the bitmap. With text 12 high,
                // up = -1 and Y = 100, the three captions come at 104, 120 and 136.
                y = Y - up * (e.cy / 3);
                Y -= up * (e.cy + 2 * e.cy / 3);
            } else {
                Y -= up * (e.cy + e.cy / 3);
            }
            int width = 0;
            CAnnotate::DrawMarkupText(dc, x, y, m_heading_font, text, width, 0, 0);
            dc->SetTextColor(previous_colour);
            dc->SelectFont(previous);
        }
    }
    // The bar is measured against the image's right edge, not the bitmap's, so the key does not
    // count as image width.
    if (m_label_x_axis)
        tile_detail::DrawScaleBar(dc, *red, top_left.x, image_right.x, top_left.y, up,
                                  CreateTileFont(m_horizontal_label_font, dc), m_horizontal_label_colour,
                                  m_colour_background, image_right.x, true);
    // Both overlays get the image's scaled size without the key, so positions in image pixels land
    // on the picture.
    DrawLineScanOverlay(dc, file, m_blocks[0].GetBlockIndex(), x0, y0, Wd, static_cast<int>(s * H), s);
    if (m_display_spectrum) {
        // Every block of the tile is passed, even those beyond the four channels; DrawZoneSpectrum
        // itself declines a tile of two.
        std::vector<int> indices;
        for (const CBlockDisplay& shown : m_blocks)
            indices.push_back(shown.GetBlockIndex());
        DrawZoneSpectrum(dc, file, indices, x0, y0, Wd, static_cast<int>(s * H), s);
    }
    if (active)
        DrawActiveImageHeading(dc, qx::CPoint(device_rect.left, device_rect.bottom));
    return 1;
}

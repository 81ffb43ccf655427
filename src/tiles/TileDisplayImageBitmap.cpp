// CTileDisplay: the cached false-colour picture of an image block, with its
// contrast stretch, look-up-table bands, zones, colour bar and histogram,
// and the recording of false-colour classes into the application's zone map.
#include "tiles/TileDisplay.h"
#include "tiles/TileGuarded.h"

#include "images/ImageZoneMap.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/ImageLines.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Turns the values of an image block into a coloured picture, kept in the tile or written to a
// buffer from the caller. BuildImageBitmap finds the data range and scale, gives each value a
// palette code while counting a histogram, derives contrast cuts from that histogram, and colours
// the pixels through tables. The same codes supply the class labels recorded in the shared
// CImageZoneMap. Frame, zone outlines, colour bar, energy axes and histogram then go on top in
// that order, so later ones cover earlier ones.
constexpr qx::COLORREF kNegativeBlue = qx::RGB(0, 0, 255);

// A zone box of the block's lines, as read; `valid` when it lies inside
// the image.
struct ImageZoneBox {
    qx::CPoint a, b;
    bool circular = false;
    bool valid = false;
};

// Rectangles come before circular zones, and this order fixes the numbers drawn on them. Boxes
// outside the image are kept with valid false so that the numbering does not shift.
std::vector<ImageZoneBox> ReadImageZones(const CVamasBlock& block, int w, int h)
{
    std::vector<ImageZoneBox> zones;
    for (const bool circular : {false, true})
        for (const image_lines::Zone& z : image_lines::Zones(block, circular))
            zones.push_back({z.first, z.second, circular,
                             CImageZoneMap::BoxInside(z.first.x, z.first.y, z.second.x, z.second.y, w, h)});
    return zones;
}

// Zone outlines two pixels thick inside the box, numbered in the zone's
// colour; one counter over both kinds, invalid lines included.
void DrawZoneOutlines(qx::CImageBuffer& image, const std::vector<ImageZoneBox>& zones, const qx::LogFont& font)
{
    std::unique_ptr<qx::CDrawContext> dc;
    // Without a desktop there is no context: the outlines are still written straight into the
    // pixels, and only the numbers are left out.
    if (qx::HasDesktop())
        dc = qx::Desktop().CreateImageContext(image);
    qx::LogFont small = font;
    // A quarter of the given height, but at least 4 in size; the sign may be negative, so the test
    // uses the absolute value. A height of -12 gives -3 and is set to -4.
    small.height = font.height / 4;
    if (std::abs(small.height) < 4)
        small.height = -4;
    int number = 0;
    for (const ImageZoneBox& z : zones) {
        // The number is taken before the validity test, so an invalid zone uses one up.
        const int n = number++;
        if (!z.valid)
            continue;
        const std::uint32_t pixel = qx::CImageBuffer::ToPixel(z.circular ? qx::RGB(255, 0, 0) : qx::RGB(0, 255, 0));
        // The range test keeps both strokes within a thin box. With a.y and b.y both 5 the
        // candidates are 5, 6, 4 and 5, and 6 and 4 are dropped. The box includes its last column,
        // hence the added 1 in the fill.
        for (int y : {z.a.y, z.a.y + 1, z.b.y - 1, z.b.y})
            if (y >= z.a.y && y <= z.b.y)
                std::fill(image.Row(y) + z.a.x, image.Row(y) + z.b.x + 1, pixel);
        for (int y = z.a.y; y <= z.b.y; ++y)
            for (int x : {z.a.x, z.a.x + 1, z.b.x - 1, z.b.x})
                if (x >= z.a.x && x <= z.b.x)
                    image.Row(y)[x] = pixel;
        if (dc) {
            dc->SelectFont(small);
            dc->SetTextColor(qx::CImageBuffer::ToColour(pixel));
            dc->SetBkMode(qx::BkMode::Transparent);
            const std::string text = qx::Format("%d", n);
            const qx::CSize e = dc->GetTextExtent(text);
            dc->TextOut((z.a.x + z.b.x) / 2 - e.cx / 2, (z.a.y + z.b.y) / 2 - e.cy / 2, text);
        }
    }
}

}  // namespace

// Forgets the picture and the limits derived from it. The limits m_colour_scale_max and
// m_colour_scale_min are not touched, so a manual scale outlasts the release.
void CTileDisplay::ReleaseImageCache()
{
    m_image_cached = 0;
    m_image_bitmap.Clear();
    m_image_max = m_image_min = 0.0;
    m_image2_max = m_image2_min = 0.0;
    m_image3_max = m_image3_min = 0.0;
    m_image_scale_upper = m_image_scale_lower = 0.0;
    m_image2_scale_upper = m_image2_scale_lower = 0.0;
    m_image3_scale_upper = m_image3_scale_lower = 0.0;
}

// Works on the shared zone map with this tile's colours; no member of the tile changes.
int CTileDisplay::BuildDefinedImageBitmap() const
{
    return CImageZoneMap::Instance().BuildBitmap(m_colour_spectra.data(), m_colour_background) ? 1 : 0;
}

// A null target means the tile's own cached bitmap. Returns 1 when the picture is built and 0 when
// the block, its size, its values or the scale cannot be used. The check on the scale comes late:
// by then the target has been created and the axis limits and data range are already set.
int CTileDisplay::BuildImageBitmap(CVamasFile* file, int active, qx::CImageBuffer* target, int slot, int draw_bar,
                                   int use_block_colour)
{
    if (!file || m_blocks.empty() || slot < 0 || slot >= static_cast<int>(m_blocks.size()))
        return 0;
    if (!target)
        target = &m_image_bitmap;
    const qx::COLORREF frame = use_block_colour ? m_blocks[slot].m_spectrum_colour : m_data_area_colour;
    const CVamasBlock* block = file->GetBlock(m_blocks[slot].GetBlockIndex());
    int w = 0, h = 0;
    if (!block || !block->GetImageDimensions(w, h) || w <= 0 || h <= 0)
        return 0;
    int count = 0;
    const double* values = nullptr;
    // The count must equal width times height exactly, since the loops below index by pixel. The
    // product is formed in 64 bits so that large dimensions cannot overflow an int.
    if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) || !values ||
        static_cast<long long>(count) != static_cast<long long>(w) * h)
        return 0;

    // Bar width and gap.
    int m = 0;
    // Three percent of the shorter side, at least 2, serves as both gap and bar width. A 256 by
    // 200 image gets 6, so the canvas is 268 wide and the bar starts at column 262. Without a bar
    // it stays 0 and the canvas is just the image.
    if (draw_bar)
        m = std::max(2, static_cast<int>(0.03 * std::min(w, h)));
    if (!target->Create(w + 2 * m, h, m_colour_background))
        return 0;

    // The tile's axes now count pixels, from 1 to the width and from 1 to the height.
    m_min_abscissa = 1.0;
    m_max_abscissa = w;
    m_min_ordinate = 1.0;
    m_max_ordinate = h;
    m_abscissa_type = 1;
    m_ordinate_type = 1;
    m_arbitrary_unit_flag = 0;

    // Data range; under m_above_limit_eq_blue negatives are left out of the minimum.
    double data_max = values[0], data_min = 1e200;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        if (v > data_max)
            data_max = v;
        if (v < data_min && (!m_above_limit_eq_blue || v >= 0.0))
            data_min = v;
    }
    m_image_max = data_max;
    m_image_min = data_min;

    double scale_max = 0.0, scale_min = 0.0;
    if (m_autoscale_flag) {
        scale_max = data_max;
        scale_min = data_min;
        // A flat image is widened by a tenth each way, so 50 gives 45 to 55. A flat image of zeros
        // stays at zero width and is turned away by the check below.
        if (std::fabs(scale_max - scale_min) < 1e-200) {
            scale_max = data_max + 0.1 * data_max;
            scale_min = data_min - 0.1 * data_min;
        }
        // The limits found by autoscaling replace the stored ones, so switching to a manual scale
        // starts from them.
        m_colour_scale_max = scale_max;
        m_colour_scale_min = scale_min;
    } else {
        scale_max = m_colour_scale_max;
        scale_min = m_colour_scale_min;
    }
    // Written as a negation so that a NaN limit is refused as well.
    if (!(std::fabs(scale_max - scale_min) >= 1e-200))
        return 0;
    const double scale_width = scale_max - scale_min;

    // Histogram of the data: only even bins are filled.
    const double span = std::fabs(data_max - data_min) * 2.0;
    // Twice the data range, held between 302 and 4543 bins: a range of 100 gives 302 and a range
    // of 1000 gives 2000. A range that is not finite takes the upper limit, as it could not be
    // converted to int.
    const int n = static_cast<int>(std::clamp(std::isfinite(span) ? std::floor(span) : 4543.0, 302.0, 4543.0));
    double data_width = data_max - data_min;
    // Covers flat data, NaN and a negative width. The last arises when negatives are left out and
    // no other value exists, so that data_min is still 1e200.
    if (!(data_width >= 1e-200))
        data_width = 1.0;
    // Each pixel's palette position is kept as a code (256 more for a
    // value shown blue when below the cut), so that the pixels are table
    // look-ups once the cuts are known.
    std::vector<long long> bins(static_cast<std::size_t>(n), 0);
    // The buffer is reused between calls on the same thread. Resizing does not clear old entries,
    // but the loop below overwrites each of the count entries.
    static thread_local std::vector<std::uint16_t> codes;
    codes.resize(static_cast<std::size_t>(count));
    const bool blue_negatives = m_above_limit_eq_blue != 0;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        // floor(t) * 2 limited to the bins; a truncation is the floor for t >= 0.
        const double t = (n - 1) * (v - data_min) / data_width / 2.0;
        // The range tests come before the conversion because a double outside the int range must
        // not be cast; a NaN goes to bin 0. With 302 bins, a value halfway up the range has t
        // 75.25 and lands in bin 150.
        const int b = t >= 0.0 ? (t < n ? std::min(static_cast<int>(t) * 2, n - 1) : n - 1) : 0;
        bins[static_cast<std::size_t>(b)]++;
        const int p = ScaleToPaletteIndex((v - scale_min) / scale_width);
        codes[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(blue_negatives && v < 0.0 ? 256 + p : p);
    }
    long long total = count;
    int fullest = 0;
    for (int i = 1; i < n; ++i)
        if (bins[i] > bins[fullest])
            fullest = i;
    long long max_count = bins[fullest], second = 0;
    for (int i = 0; i < n; ++i)
        if (bins[i] < max_count && bins[i] > second)
            second = bins[i];
    // When the lowest bin is the fullest, it is dropped so that a large background sets neither
    // the cuts nor the histogram's height. Counts of 900, 60 and 40 leave a total of 100 and a
    // maximum of 60.
    if (fullest == 0) {
        total -= bins[0];
        bins[0] = 0;
        max_count = second;
    }
    // Each cut is the first bin, counted from its own end, at which the running sum exceeds a
    // tenth of the total. With a total of 100 the sum must pass 10.
    const long long threshold = static_cast<long long>(0.1 * static_cast<double>(total));
    int low_cut = n - 1, high_cut = 0;
    for (long long i = 0, sum = 0; i < n; ++i) {
        sum += bins[i];
        if (sum > threshold) {
            low_cut = static_cast<int>(i);
            break;
        }
    }
    for (long long i = n - 1, sum = 0; i >= 0; --i) {
        sum += bins[i];
        if (sum > threshold) {
            high_cut = static_cast<int>(i);
            break;
        }
    }
    // Moves the cuts from bin numbers to palette positions: low_cut 60 of 302 bins gives 50.
    int lo = static_cast<int>(static_cast<double>(low_cut) / (n - 1) * 255.0);
    int hi = static_cast<int>(static_cast<double>(high_cut) / (n - 1) * 255.0);
    // Equal cuts would make the divisor hi - lo zero in the stretch below. A manual scale gets no
    // stretch, so its limits apply as entered.
    if (lo == hi || !m_autoscale_flag) {
        lo = 0;
        hi = 255;
    }

    ColourScale primary{}, secondary{};
    BuildImagePalette(m_colour_scale_type, primary);
    // The copy must be taken before the bands are painted into primary: pixels outside the zones
    // keep the plain palette through secondary.
    secondary = primary;
    std::array<int, 257> band_of{};
    band_of.fill(-1);
    primary[256] = secondary[256] = kNegativeBlue;
    std::vector<unsigned char> in_zone;
    bool has_zone = false;

    const bool lut_type = m_colour_scale_type == 4 || m_colour_scale_type == 7;
    if (lut_type) {
        // These types undo the histogram stretch, so that band bounds and pixel codes refer to the
        // same palette positions.
        lo = 0;
        hi = 255;
        in_zone.assign(static_cast<std::size_t>(count), 0);
        for (const ImageZoneBox& z : ReadImageZones(*block, w, h)) {
            if (!z.valid)
                continue;
            has_zone = true;
            if (!z.circular) {
                for (int y = z.a.y; y <= z.b.y; ++y)
                    std::fill_n(in_zone.begin() + static_cast<std::ptrdiff_t>(y) * w + z.a.x, z.b.x - z.a.x + 1, 1);
                continue;
            }
            const double cx = (z.a.x + z.b.x) / 2, cy = (z.a.y + z.b.y) / 2;
            const double rx = (z.b.x - z.a.x + 1) / 2, ry = (z.b.y - z.a.y + 1) / 2;
            for (int y = z.a.y; y <= z.b.y; ++y) {
                int left = 0, right = 0;
                // Only the span from left to right is marked, both ends included; a row for which
                // EllipseRow returns false marks nothing.
                if (CImageZoneMap::EllipseRow(cx, cy, rx, ry, y, z.a.x, z.b.x, left, right))
                    std::fill_n(in_zone.begin() + static_cast<std::ptrdiff_t>(y) * w + left, right - left + 1, 1);
            }
        }
        // LUT bands: palette entries between the two bounds take the band's colour.
        const std::vector<image_lines::LutBand> bands = image_lines::LutBands(*block);
        // Bands are applied in list order, so where two overlap the later one takes both the
        // colour and the class number.
        for (int k = 0; k < static_cast<int>(bands.size()); ++k) {
            const image_lines::LutBand& band = bands[static_cast<std::size_t>(k)];
            // Bounds outside the scale are moved to palette entry 0 or 255, which keeps the loop
            // over entries within the table.
            auto index = [&](double value) {
                const int p = ScaleToPaletteIndex((value - scale_min) / scale_width);
                return p < lo ? 0 : (p > hi ? hi : p);
            };
            int i1 = index(band.lower), i2 = index(band.upper);
            if (i1 > i2)
                std::swap(i1, i2);
            for (int i = i1; i <= i2; ++i) {
                primary[static_cast<std::size_t>(i)] = band.colour;
                band_of[static_cast<std::size_t>(i)] = k;
            }
        }
        // On a manual scale the end entries get marker colours on top of any band. band_of is left
        // alone, so the recorded classes do not change with these colours.
        if (!m_autoscale_flag) {
            primary[0] = primary[1] = primary[2] = qx::RGB(180, 0, 180);
            primary[255] = qx::RGB(200, 200, 0);
        }
    }

    // Recording of the false-colour classes into the zone map.
    CImageZoneMap& map = CImageZoneMap::Instance();
    // Recording needs both an active call and a pending request; other calls leave the request
    // waiting.
    const bool record = active && map.m_record_pending;
    if (record) {
        if (map.FitTo(w, h))
            BuildDefinedImageBitmap();
        map.m_lut_description = lut_type ? block->GetBlockIdentifier() + " : " + file->GetFileName()
                                         : CImageZoneMap::kNotFalseColour;
    }

    // Pixels: palette index of each code, then its colour inside and
    // outside the zones.
    std::array<int, 512> index_of{};
    // The low eight bits of a code are the palette position and the 256 bit marks a negative. With
    // lo 50 and hi 200, position 125 becomes 127, positions below 50 become 0, or blue entry 256
    // for negatives, and those above 200 become 255. A negative at or above lo is coloured like
    // other values.
    for (int code = 0; code < 512; ++code) {
        const int p = code & 255;
        if (p < lo)
            index_of[static_cast<std::size_t>(code)] = code >= 256 ? 256 : 0;
        else if (p > hi)
            index_of[static_cast<std::size_t>(code)] = 255;
        else
            index_of[static_cast<std::size_t>(code)] = (p - lo) * 255 / (hi - lo);
    }
    std::array<std::uint32_t, 512> inside{}, outside{};
    for (std::size_t code = 0; code < 512; ++code) {
        inside[code] = qx::CImageBuffer::ToPixel(primary[static_cast<std::size_t>(index_of[code])]);
        outside[code] = qx::CImageBuffer::ToPixel(secondary[static_cast<std::size_t>(index_of[code])]);
    }
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = target->Row(y);
        const std::uint16_t* c = codes.data() + static_cast<std::size_t>(y) * w;
        // Without a valid zone the whole image counts as inside and uses the band colours.
        if (!has_zone) {
            for (int x = 0; x < w; ++x)
                row[x] = inside[c[x]];
        } else {
            const unsigned char* z = in_zone.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x)
                row[x] = z[x] ? inside[c[x]] : outside[c[x]];
        }
    }
    // The frame overwrites the outer two pixels of the image itself and leaves the gap and bar
    // alone.
    if (m_draw_graph_box) {
        const std::uint32_t frame_pixel = qx::CImageBuffer::ToPixel(frame);
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = target->Row(y);
            if (y < 2 || y > h - 3) {
                std::fill_n(row, w, frame_pixel);
            } else {
                for (int x : {0, 1, w - 2, w - 1})
                    if (x >= 0)
                        row[x] = frame_pixel;
            }
        }
    }
    // A label is the number of the band that coloured the pixel, or -1 for no band or a pixel
    // outside the zones. in_zone is filled only for the look-up-table types, and has_zone is true
    // only after that, so the index is valid.
    if (record && map.Matches(w, h)) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            map.m_labels[i] = (!has_zone || in_zone[i]) ? band_of[static_cast<std::size_t>(index_of[codes[i]])] : -1;
    }
    if (record) {
        // The map's picture is rebuilt after its labels have changed, and clearing the request
        // then makes it count for one recording only.
        if (map.m_record_pending)
            BuildDefinedImageBitmap();
        map.m_record_pending = 0;
    }

    if (m_colour_scale_type != 4)
        DrawZoneOutlines(*target, ReadImageZones(*block, w, h), m_data_area_font);

    // Colour bar: the top row shows the top of the scale.
    if (m_label_y_axis && draw_bar) {
        for (int y = 0; y < h; ++y) {
            // With h 200, row 0 gives c 0 and shows entry 255, while row 199 gives c 253 and shows
            // entry 2. The bar uses primary, so it includes the band colours.
            const int c = std::clamp(static_cast<int>(255.0 * y / h), 0, 255);
            std::fill_n(target->Row(y) + w + m, m, qx::CImageBuffer::ToPixel(primary[static_cast<std::size_t>(255 - c)]));
        }
    }

    // Turns the cuts back into data values. On a scale from 0 to 1000, lo 51 gives 200 and hi 204
    // gives 800.
    m_image_scale_upper = scale_min + scale_width * hi / 255.0;
    m_image_scale_lower = scale_min + scale_width * lo / 255.0;

    if (m_blocks.size() == 1 && m_draw_major_axes_lines && qx::HasDesktop())
        DrawImageEnergyAxes(*target, *block, w, h);

    if (m_histogram_active && qx::HasDesktop()) {
        tile_detail::Guarded([&] {
            // This transform works in data values and is kept in the tile, whereas t below takes
            // bin numbers for drawing. Both place zero at the bottom row and max_count at the top.
            m_histogram_transform = CTransform(qx::CPoint(0, h), qx::CPoint(w, 0), CDataPoint(data_min, 0.0),
                                               CDataPoint(data_max, static_cast<double>(max_count)));
            const CTransform t(qx::CPoint(0, h), qx::CPoint(w, 0), CDataPoint(0.0, 0.0),
                               CDataPoint(n - 1, static_cast<double>(max_count)));
            auto dc = qx::Desktop().CreateImageContext(*target);
            const qx::COLORREF colour = m_colour_scale_type == 6   ? qx::RGB(240, 160, 240)
                                        : m_colour_scale_type == 4 ? qx::RGB(100, 100, 240)
                                                                   : qx::RGB(0, 180, 0);
            dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, colour});
            std::vector<qx::CPoint> line;
            if (m_draw_lines || m_fill_2d_graphs) {
                long long last = 0;
                for (int i = 0; i < n; ++i) {
                    long long c = bins[static_cast<std::size_t>(i)];
                    // Odd bins are empty by construction, so an empty bin repeats the last count:
                    // 5, 0, 8, 0 is drawn as 5, 5, 8, 8. With filling alone the zeros stay in.
                    if (m_draw_lines) {
                        if (c == 0)
                            c = last;
                        else
                            last = c;
                    }
                    line.emplace_back(t.XToClient(i), t.YToClient(static_cast<double>(c)));
                }
                dc->Polyline(line);
            }
            if (m_draw_points) {
                line.clear();
                // Empty bins are skipped, but the first and last are kept so that the trace spans
                // the full width.
                for (int i = 0; i < n; ++i)
                    if (i == 0 || i == n - 1 || bins[static_cast<std::size_t>(i)] != 0)
                        line.emplace_back(t.XToClient(i),
                                          t.YToClient(static_cast<double>(bins[static_cast<std::size_t>(i)])));
                dc->Polyline(line);
            }
            const qx::COLORREF limit = m_colour_scale_type == 6   ? qx::RGB(240, 160, 240)
                                       : m_colour_scale_type == 4 ? qx::RGB(100, 100, 240)
                                                                  : qx::RGB(0, 220, 80);
            dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, limit});
            for (double value : {m_image_scale_upper, m_image_scale_lower}) {
                // Manual limits can lie far outside the data, so the bin number is limited before
                // it is cast to int.
                const double b = std::clamp((n - 1) * (value - data_min) / data_width, -1e6, 1e6);
                const int x = t.XToClient(static_cast<int>(b));
                dc->MoveTo(x, t.YToClient(0.0));
                dc->LineTo(x, t.YToClient(static_cast<double>(max_count)));
            }
        });
    }
    return 1;
}

// Uses the desktop without asking whether there is one, so the caller must test HasDesktop first,
// as BuildImageBitmap does.
void CTileDisplay::DrawImageEnergyAxes(qx::CImageBuffer& target, const CVamasBlock& block, int w, int h) const
{
    // The block's energy scale across the raster rows, drawn near the
    // bottom and again near the top of the picture.
    double start = block.GetAbscissaStart(), step = block.GetAbscissaIncrement();
    // An unusable scale falls back to counting columns from 0, so a width of 256 runs from 0 to
    // 255.
    if (!std::isfinite(start) || !std::isfinite(step) || step == 0.0) {
        start = 0.0;
        step = 1.0;
    }
    // The last column is w - 1 steps from the first: start 100, step 0.5 and width 201 end at 200.
    const double end = start + step * (w - 1);
    double source = 0.0;
    if (!block.GetSourceEnergy(source) || !std::isfinite(source))
        source = 0.0;
    const qx::COLORREF colour = m_colour_scale_type == 6   ? qx::RGB(240, 160, 240)
                                : m_colour_scale_type == 4 ? qx::RGB(100, 100, 240)
                                                           : qx::RGB(0, 180, 0);
    qx::LogFont font = m_data_area_font;
    // The font follows the picture's height, with 900 rows as full size: -40 at 450 rows becomes
    // -20. The product is formed in 64 bits, and sizes under 10 are set to -10.
    font.height = static_cast<int>(static_cast<long long>(font.height) * h / 900);
    if (std::abs(font.height) < 10)
        font.height = -10;
    // The axis drawing assumes y growing upwards, as on a page: draw in page
    // units over the picture's pixels.
    auto dc = qx::Desktop().CreateImageContext(target);
    // The map mode must be set before DPtoLP is called below, since that conversion depends on it.
    dc->SetMapMode(qx::MapMode::LoMetric);
    const qx::Pen old_pen = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, colour});
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(font, dc.get()));
    const qx::COLORREF old_text = dc->SetTextColor(colour);
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    // For 500 rows the axes start from rows 450 and 50.
    for (const int y : {9 * h / 10, h / 10}) {
        tile_detail::Guarded([&] {
            CBlockTransform axis(dc->DPtoLP(qx::CPoint(0, y)), dc->DPtoLP(qx::CPoint(w, h)), CDataPoint(start, 0.0),
                                 CDataPoint(end, 1.0));
            axis.SetDataMapping(1, source, 1, 1.0);
            axis.SetRescaleXAxis(0);
            axis.SetMajorTicks(m_manual_x_axis_scale, m_manual_no_major_ticks);
            axis.SetDrawAxis(1);
            axis.DrawAbscissaTicks(dc.get(), 0, nullptr, nullptr, nullptr, 1);
        });
    }
    dc->SetBkMode(old_mode);
    dc->SetTextColor(old_text);
    dc->SelectFont(old_font);
    dc->SelectPen(old_pen);
}

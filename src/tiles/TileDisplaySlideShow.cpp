// CTileDisplay: the geometries without data axes. The slide show places the
// application's current slide (or its logo) in the middle of the tile; the
// annotation-table geometry shows every block's annotation tables.
#include "tiles/TileDisplay.h"
#include "tiles/TileGuarded.h"

#include "app/AppPictures.h"
#include "platform/ImageBuffer.h"
#include "settings/DisplaySettings.h"
#include "tiles/BlockLayerCalls.h"
#include "tiles/ImageTileHelpers.h"

#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstdlib>

using tile_detail::Guarded;

qx::CRect CTileDisplay::FitPicture(qx::CPoint centre, int w, int h, int bw, int bh, int stretch, int scale_factor)
{
    int dw = bw, dh = bh;
    if (scale_factor >= 1 && scale_factor <= 6) {
        dw = scale_factor * bw;
        dh = scale_factor * bh;
    }
    if (w < bw || h < bh || stretch) {
        const double r = std::min(static_cast<double>(w) / bw, static_cast<double>(h) / bh);
        dw = static_cast<int>(bw * r);
        dh = static_cast<int>(bh * r);
    }
    // Right and bottom are built from left and top plus the size, so halving an odd size loses no
    // pixel: dw = 5 at x = 10 runs from 8 to 13.
    return qx::CRect(centre.x - dw / 2, centre.y - dh / 2, centre.x - dw / 2 + dw, centre.y - dh / 2 + dh);
}

void CTileDisplay::DrawSlidePicture(qx::CDrawContext* dc, const qx::CImageBuffer* picture, int slide)
{
    const CDisplaySettings* settings = GetDisplaySettings();
    if (!settings || !picture || picture->Width() <= 0 || picture->Height() <= 0)
        return;
    qx::CRect device = dc->LPtoDP(m_tile_rect);
    device.NormalizeRect();
    const int bw = picture->Width(), bh = picture->Height();
    // Enlarging needs a device that can stretch. A slide fills the tile in print and in a metafile
    // copy, the logo in print alone.
    const bool stretch = dc->Caps().can_stretch &&
                         (slide ? (dc->IsPrinting() || settings->m_emf_copy_in_progress) : dc->IsPrinting());
    const int factor = slide && m_parent_tile_index >= 0 && settings->m_bitmap_copy_in_progress
                           ? settings->m_bitmap_scale_factor
                           : 1;
    const qx::CRect dest = FitPicture(device.CenterPoint(), std::abs(device.Width()), std::abs(device.Height()), bw,
                                      bh, stretch, factor);
    // `dest` is in device pixels, so the device units object has to exist before the picture is
    // drawn.
    tile_detail::DeviceUnits units(dc);
    dc->StretchImage(*picture, dest);
}

void CTileDisplay::DrawSlideShowBitmap(qx::CDrawContext* dc)
{
    if (!dc || m_tile_geometry != 5)
        return;
    DrawSlidePicture(dc, GetAppTileMessagePicture(), 1);
}

void CTileDisplay::DrawLogoBitmap(qx::CDrawContext* dc)
{
    if (!dc)
        return;
    DrawSlidePicture(dc, GetAppLogoPicture(), 0);
}

void CTileDisplay::DrawSlideShowGeometry(qx::CDrawContext* dc)
{
    ClipToTileRect(dc);
    // The logo path has no geometry check, whereas the slide is drawn for geometry 5 alone.
    if (m_half_page)
        DrawLogoBitmap(dc);
    else
        DrawSlideShowBitmap(dc);
}

void CTileDisplay::DrawAnnotationTableGeometry(qx::CDrawContext* dc, CVamasFile* file, const TileDrawSwitches& sw)
{
    ClipToTileRect(dc);
    const CDisplaySettings* settings = GetDisplaySettings();
    // The grid below is left out of print and of both kinds of copy.
    const bool on_screen =
        !dc->IsPrinting() && !(settings && (settings->m_bitmap_copy_in_progress || settings->m_emf_copy_in_progress));
    if (m_draw_annotation && m_draw_box_grid && settings && on_screen)
        DrawBoxGrid(dc, 1);
    const int n = DrawnBlockCount();
    for (int i = 0; i < n; ++i) {
        Guarded([&] {
            CBlockDisplay& b = m_blocks[static_cast<std::size_t>(i)];
            // This return leaves the lambda and not the loop, so a block the file cannot supply is
            // skipped and the next one is still drawn.
            if (!file->GetBlock(b.GetBlockIndex()))
                return;
            ClipToTileRect(dc);
            const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_data_area_colour});
            // The annotation page switch reaches the current block only; the other blocks get 0
            // for it.
            block_layers::DrawAnnotations(b, file, dc, sw.annotation_page && i == m_current_block, 1,
                                          m_colour_with_comp_index, 0);
            dc->SelectPen(old);
        });
    }
}

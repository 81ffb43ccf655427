// Look-up ranges and zones drawn on the active image tile, written into the
// history of its first image.
#include "view/QuorXPSView.h"

#include "images/ImageViewLut.h"
#include "images/ui/LUTRangeDlg.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasFile.h"
#include "view/ViewSheets.h"

#include <algorithm>

namespace {

// Drops the tile's picture so that it is drawn again with the new history
// lines; the extremes it last drew stay until then.
void RedrawImage(CTileDisplay& tile)
{
    const double maximum = tile.m_image_max, minimum = tile.m_image_min;
    tile.ReleaseImageCache();
    tile.m_image_max = maximum;
    tile.m_image_min = minimum;
}

// Kept for the run of the program.
int g_lut_steps = 1;
bool g_lut_equalise = true;
int g_lut_scale = images::kLutBiColour;
int g_zone_width = 10;
int g_zone_height = 10;

}  // namespace

// Reads two intensities from the drag, offers them in the dialog and adds the accepted ranges to
// the first block of the active tile. The page limits are used only for a drag within the image
// columns while the tile shows a histogram or a line scan.
void CQuorXPSView::AddImageLutRanges(double page_minimum, double page_maximum)
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    CVamasFile* file = nullptr;
    std::vector<int> blocks;
    if (!GetDraggedImagePoints(x1, y1, x2, y2) || !GetVamasFile(file) || !GetActiveTileBlockIndices(blocks) ||
        blocks.empty())
        return;
    CVamasBlock* block = file->GetBlock(blocks[0]);
    int count = 0;
    const double* values = nullptr;
    int columns = 0, rows = 0;
    if (!block || !block->GetOrdinateArray(0, count, values) || values == nullptr ||
        !block->GetImageDimensions(columns, rows))
        return;
    const CTileDisplay& tile = *GetActiveTile();
    double i1 = 0.0, i2 = 0.0;
    // A drag that starts right of the last column is read against the colour scale, whose top row
    // stands for m_colour_scale_max. With 100 rows and a scale from 0 to 500, y = 25 gives 75 /
    // 100 * 500 = 375. The clamp holds points dragged past either end to the scale's limits, and
    // it works with the limits in either order.
    if (x1 > columns && rows > 0) {
        const double top = tile.m_colour_scale_max, bottom = tile.m_colour_scale_min;
        auto height = [&](int y) {
            const double v = static_cast<double>(rows - y) / rows * (top - bottom) + bottom;
            return std::clamp(v, std::min(bottom, top), std::max(bottom, top));
        };
        i1 = height(y2);
        i2 = height(y1);
    } else if (tile.m_histogram_active || tile.m_display_linescan) {
        i1 = page_minimum;
        i2 = page_maximum;
    } else {
        // Values are stored row by row: with 256 columns the point (10, 2) is value 522. A
        // negative coordinate or an index past the last value leaves the intensity at its initial
        // 0.
        auto at = [&](int x, int y, double& v) {
            const long long index = static_cast<long long>(y) * columns + x;
            if (x >= 0 && y >= 0 && index >= 0 && index < count)
                v = values[index];
        };
        at(x1, y1, i1);
        at(x2, y2, i2);
    }

    std::array<qx::COLORREF, 16> spectra = tile.m_colour_spectra;
    if (const CDisplaySettings* settings = GetDisplaySettings())
        settings->GetSpectraColours(spectra.data(), 16);
    CLUTRangeDlg dialog;
    // The suggested colour moves on with each look-up range already on the block and starts again
    // after sixteen, so a block with 17 of them gets colour 1.
    dialog.m_colour = spectra[static_cast<std::size_t>(images::CountImageLuts(*block) % 16)];
    dialog.m_intensity1 = i1;
    dialog.m_intensity2 = i2;
    dialog.m_steps = g_lut_steps;
    dialog.m_equalise = g_lut_equalise;
    dialog.m_scale = g_lut_scale;
    if (dialog.DoModal() != qx::IDOK)
        return;
    // The clamped step count is what is stored, so the next dialog also opens with a value from 1
    // to 64.
    g_lut_steps = std::clamp(dialog.m_steps, 1, 64);
    g_lut_equalise = dialog.m_equalise;
    g_lut_scale = dialog.m_scale;

    images::CLutRequest request;
    request.intensity1 = dialog.m_intensity1;
    request.intensity2 = dialog.m_intensity2;
    request.steps = g_lut_steps;
    request.equalise = g_lut_equalise;
    request.scale = g_lut_scale;
    request.colour = dialog.m_colour;
    CTileDisplay::ColourScale bicolour{};
    CTileDisplay::BuildLutBandScale(bicolour);
    // The picture is dropped only when a range was really added, while the sheets are refreshed
    // after any accepted dialog.
    if (images::AddImageLutRanges(*block, request, bicolour) > 0) {
        RedrawImage(*GetActiveTile());
        Invalidate();
    }
    if (m_sheets)
        m_sheets->UpdateSheets();
}

bool CQuorXPSView::DefineImageZone(qx::CPoint& corner1, qx::CPoint& corner2, bool circular)
{
    // Set before any check, so a caller that gets false still has defined corners.
    corner1 = qx::CPoint(0, 0);
    corner2 = qx::CPoint(1, 1);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    CVamasFile* file = nullptr;
    std::vector<int> blocks;
    if (!GetDraggedImagePoints(x1, y1, x2, y2) || !GetVamasFile(file) || !GetActiveTileBlockIndices(blocks) ||
        blocks.empty())
        return false;
    CVamasBlock* block = file->GetBlock(blocks[0]);
    int columns = 0, rows = 0;
    if (!block || !block->GetImageDimensions(columns, rows) ||
        !images::DefineImageZone(*block, columns, rows, circular, x1, y1, x2, y2, g_zone_width, g_zone_height))
        return false;
    corner1 = qx::CPoint(x1, y1);
    corner2 = qx::CPoint(x2, y2);
    RedrawImage(*GetActiveTile());
    if (m_sheets)
        m_sheets->UpdateSheets();
    return true;
}

/*
 * Stores the drawing settings of one block and works out the intensity that normalises it. The
 * block is found again by index on each call, so no pointer to it is kept between calls.
 * CalcNormalisation also records where and at what level it measured, in the m_normalise fields.
 */
#include "display/BlockDisplay.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

CVamasBlock* CBlockDisplay::LookUpBlock(CVamasFile* file) const
{
    return file ? file->GetBlock(m_block_index) : nullptr;
}

void CBlockDisplay::SetSymbolStyle(qx::COLORREF colour, int style_index, int use_colour_scale)
{
    m_spectrum_colour = colour;
    m_style_index = style_index;
    m_use_colour_scale = use_colour_scale;
}

void CBlockDisplay::SetComponentColours(const qx::COLORREF* colours, int count, int high_quality)
{
    m_high_quality_components = high_quality;
    // Entries past count keep their earlier colours, and a null array changes only the flag.
    if (colours)
        std::copy_n(colours, std::clamp(count, 0, 16), m_component_colours);
}

void CBlockDisplay::SetRegionLimitColours(const qx::COLORREF* colours, int count, int av_width_markers)
{
    m_draw_region_av_width_markers = av_width_markers;
    if (colours)
        std::copy_n(colours, std::clamp(count, 0, 16), m_region_limit_colours);
}

void CBlockDisplay::SetShapeSymbolList(const int* values, int count)
{
    if (values)
        std::copy_n(values, std::clamp(count, 0, 16), m_shape_symbol_list);
}

void CBlockDisplay::SetTransform(qx::CDrawContext*, qx::CPoint c1, qx::CPoint c2, const CDataPoint& d1,
                                 const CDataPoint& d2)
{
    // The whole transform is replaced, so axis, scale and mapping settings made through the
    // forwarders must come after this call.
    m_transform = CBlockTransform(c1, c2, d1, d2);
}

void CBlockDisplay::SetRangeTransform(qx::CDrawContext*, qx::CPoint c1, qx::CPoint c2, const CDataPoint& d1,
                                      const CDataPoint& d2)
{
    m_range_transform = CBlockTransform(c1, c2, d1, d2);
}

double CBlockDisplay::CalcNormalisation(CVamasFile* file, double marker, double reference_source_energy,
                                        int subtract_background, int half_width)
{
    // Set before any early return, so a result of 1.0 always comes with a zero intensity.
    m_normalise_x_first = m_normalise_x_last = m_normalise_x = marker;
    m_normalise_intensity = 0.0;
    CVamasBlock* block = LookUpBlock(file);
    int n = 0;
    double* y = nullptr;
    if (!block || !file->GetBlockActiveOrdinate(m_block_index, n, y) || !y || n <= 0)
        return 1.0;

    const int technique = block->GetTechnique();
    if ((technique == kTechniqueXPS || technique == kTechniqueUPS) && m_transform.IsReversed()) {
        double source = 0.0;
        block->GetSourceEnergy(source);
        // Moves the marker by the difference in source energy: with a source of 1253.6 and a
        // reference of 1486.6, 800 becomes 567.
        marker += source - reference_source_energy;
    }
    const int centre = block->AbscissaToIndex(marker);
    double average = 0.0;
    int lowest = centre, highest = centre, used_centre = centre;
    if (centre < 0 || centre >= n) {
        // A marker outside the data falls back to the middle channel alone, and the recorded x
        // values stay at the marker passed in.
        used_centre = lowest = highest = n / 2;
        average = y[n / 2];
    } else {
        const int hw = std::max(0, half_width);
        // The window is cut at the ends of the data: n = 100, centre 2 and half width 5 average
        // channels 0 to 7. The wide type keeps centre plus half width from overflowing.
        const long long from = std::max<long long>(0, static_cast<long long>(centre) - hw);
        const long long to = std::min<long long>(n - 1, static_cast<long long>(centre) + hw);
        double sum = 0.0;
        for (long long i = from; i <= to; ++i)
            sum += y[i];
        average = sum / static_cast<double>(to - from + 1);
        lowest = static_cast<int>(from);
        highest = static_cast<int>(to);
        int an = 0;
        double* x = nullptr;
        if (file->GetBlockAbscissaValues(m_block_index, an, x) && x && an == n) {
            m_normalise_x_first = x[lowest];
            m_normalise_x_last = x[highest];
            m_normalise_x = x[centre];
        }
        // The three x values were copied out above, so the buffer is no longer needed.
        file->FreeAbscissaBuffer();
    }
    if (subtract_background) {
        int bn = 0;
        const double* bg = nullptr;
        if (!block->GetBackgroundArray(bn, bg) || !bg || bn != n)
            return 1.0;
        // Only the background at the centre channel is subtracted, not its mean over the window.
        average -= bg[used_centre];
    }
    // Refuses NaN and near-zero levels, which could not serve as a divisor.
    if (!(std::fabs(average) >= 1e-14))
        return 1.0;
    // The member keeps the sign and the result drops it: an average of -20 stores -20 and returns
    // 20.
    m_normalise_intensity = average;
    return std::fabs(average);
}

// CTileDisplay: the 257-entry colour scales from which tiles colour their
// spectra and the LUT bands take their colours.
#include "tiles/TileDisplay.h"

#include <cmath>
#include <cstdint>

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Truncated toward zero and reduced to the low 8 bits.
int Channel(double v)
{
    // Converting NaN or infinity to an integer is undefined, so they become 0 first.
    if (!std::isfinite(v))
        return 0;
    // Values past 255 wrap instead of saturating: 260 gives 4.
    return static_cast<int>(static_cast<std::int64_t>(v) & 0xFF);
}

qx::COLORREF Rgb(double r, double g, double b) { return qx::RGB(Channel(r), Channel(g), Channel(b)); }

double Brightness(qx::COLORREF c)
{
    const double r = qx::GetRValue(c), g = qx::GetGValue(c), b = qx::GetBValue(c);
    // 195075 is 3 * 255 * 255, so black gives 0 and white gives 1.
    return std::sqrt((r * r + g * g + b * b) / 195075.0);
}

}  // namespace

void CTileDisplay::BuildGraphColourScale(int type, qx::COLORREF base, ColourScale& scale)
{
    const double t = Brightness(base);
    char kind = 'A';
    switch (type) {
    case 0: kind = 'B'; break;
    case 1: kind = 'C'; break;
    case 2: kind = 'A'; break;
    case 4: kind = 'D'; break;
    case 5: kind = 'E'; break;
    case 6: kind = 'F'; break;
    // Type 3 and unlisted types follow the background: white (1.0) takes B, mid grey 128 (about
    // 0.5) takes C and black takes A.
    default: kind = t > 0.95 ? 'B' : (t > 0.4 ? 'C' : 'A'); break;
    }
    if (kind == 'F') {
        BuildLutBandScale(scale);
        return;
    }
    // These adapt kinds D and E to a bright background: for white, v is 0.6 and the grey ramp of E
    // runs from 140 down to 0, while for black it runs from 114 up to 255.
    const double v = t > 0.6 ? 1.0 - t / 2.5 : 1.0;
    const double l = t > 0.6 ? 1.0 - 0.45 : 0.45;
    const double h = t > 0.6 ? 0.0 : 1.0;
    // The loop includes 256, so the scale must hold 257 entries and f reaches exactly 1.
    for (int k = 0; k <= 256; ++k) {
        const double f = k / 256.0;
        const double a = 2.0 * kPi * k / 256.0;
        switch (kind) {
        case 'A':
            scale[k] = Rgb(255 * (0.5 + 0.45 * std::sin(a)), 255 * (0.15 + 0.6 * f), 255 * (0.5 + 0.4 * std::cos(a)));
            break;
        case 'B':
            scale[k] = Rgb(180 * (0.5 + 0.45 * std::cos(a)), 180 * (0.25 + 0.75 * f), 180 * (0.5 + 0.35 * std::sin(a)));
            break;
        case 'C':
            scale[k] = Rgb(255 * (0.4 + (1.0 - 0.4) * f), 255 * (0.4 + (0.2 - 0.4) * f), 255 * (1.0 + (0.2 - 1.0) * f));
            break;
        case 'D':
            scale[k] = Rgb(255 * (1.0 + (v - 1.0) * f), 255 * (v * f), 255 * (0.1 + 0.5 * v * std::sin(kPi * k / 256.0)));
            break;
        default: {
            const double g = 255 * (l + (h - l) * f);
            scale[k] = Rgb(g, g, g);
            break;
        }
        }
    }
}

void CTileDisplay::BuildTileGraphColourScale(ColourScale& scale) const
{
    BuildGraphColourScale(m_graph_colour_scale_type, m_colour_background, scale);
}

void CTileDisplay::BuildLutBandScale(ColourScale& scale)
{
    for (int i = 0; i < 256; ++i) {
        if (i < 128) {
            // The angle falls from 2 pi at entry 0 to 3 pi / 2 at entry 127, where both channels
            // reach 0; the scale is black in the middle and brightens again after entry 128.
            const double a = 3 * kPi / 2 + (kPi / 2) * (127 - i) / 127.0;
            const double s = (1.0 + std::sin(a)) / 1.5;
            const double c = std::cos(a) / 1.5;
            scale[i] = Rgb(0, 255 * s * s, 255 * c);
        } else {
            const double a = 3 * kPi / 2 + (kPi / 2) * (i - 128) / 127.0;
            const double s = (1.0 + std::sin(a)) / 1.2;
            const double c = std::cos(a) / 1.2;
            // Rounding can leave the cosine at 3 pi / 2 slightly below zero; fabs keeps the square
            // root real.
            scale[i] = Rgb(255 * std::sqrt(std::fabs(c)), 255 * s * s, 0);
        }
    }
    // The fixed colours replace the computed ends, and entry 256 lies beyond the loop, so it must
    // be set here.
    scale[0] = qx::RGB(40, 40, 100);
    scale[255] = qx::RGB(0, 255, 0);
    scale[256] = qx::RGB(0, 255, 0);
}

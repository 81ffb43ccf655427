// CTileDisplay: the fifteen false-colour palettes of image tiles.
#include "tiles/TileDisplay.h"

#include <algorithm>
#include <cmath>

namespace {

// A channel computed in double precision: truncated toward zero, low 8 bits.
int PaletteChannel(double v)
{
    // A NaN would pass through the clamp unchanged, and casting it is undefined.
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -1e9, 1e9);
    // Values outside a byte wrap instead of saturating: 300 becomes 44 and -1 becomes 255.
    // Formulas that may overshoot must limit themselves first.
    return static_cast<int>(static_cast<long long>(v) & 0xFF);
}

qx::COLORREF PaletteRgb(double r, double g, double b)
{
    return qx::RGB(PaletteChannel(r), PaletteChannel(g), PaletteChannel(b));
}

}  // namespace

// Maps a position within a range to 0 to 255, with NaN treated as 0. Only 1.0 and above reach 255,
// and 0.5 gives 127. ScaleChannel uses it for its pixel levels.
int CTileDisplay::ScaleToPaletteIndex(double fraction)
{
    if (fraction < 0.0 || std::isnan(fraction))
        return 0;
    if (fraction > 1.0)
        return 255;
    return static_cast<int>(255.0 * fraction);
}

// Fills all 257 entries, so the palette must have that many.
void CTileDisplay::BuildImagePalette(int type, ColourScale& palette)
{
    const double pi = 4.0 * std::atan(1.0);
    for (int i = 0; i < 256; ++i) {
        // S = 1 + sin(a) and C = cos(a) both rise from 0 to 1 over the index.
        const double a = 3.0 * pi / 2.0 + (pi / 2.0) * i / 255.0;
        const double S = 1.0 + std::sin(a), C = std::cos(a);
        // u stays dark for long and v brightens early: at index 127 they are about 21 and 214.
        // fabs matters at index 0, where rounding can make the cosine slightly negative.
        const double u = 255.0 * S * S, v = 255.0 * std::sqrt(std::fabs(C));
        qx::COLORREF c = qx::RGB(i, i, i);
        switch (type) {
        case 1:
            // Red and green climb to yellow by index 191, then blue rises by 4 a step up to 252.
            if (i < 192) {
                const double b = 3.0 * pi / 2.0 + (pi / 2.0) * i / 191.0;
                c = PaletteRgb(255.0 * std::cos(b), 255.0 * (1.0 + std::sin(b)), 0.0);
            } else {
                c = PaletteRgb(255.0, 255.0, 4.0 * (i - 192));
            }
            break;
        case 2: c = PaletteRgb(v, u, u); break;
        case 3:
            // The angle runs backward here, so cyan fades to black at the middle, and the other
            // half rises from black to yellow.
            if (i < 128) {
                const double b = 3.0 * pi / 2.0 + (pi / 2.0) * (127 - i) / 127.0;
                const double s = 1.0 + std::sin(b);
                c = PaletteRgb(0.0, 255.0 * s * s, 255.0 * std::cos(b));
            } else {
                const double b = 3.0 * pi / 2.0 + (pi / 2.0) * (i - 128) / 127.0;
                const double s = 1.0 + std::sin(b);
                c = PaletteRgb(255.0 * std::sqrt(std::fabs(std::cos(b))), 255.0 * s * s, 0.0);
            }
            break;
        case 4:
            if (i < 64) {
                const double f = i / 64.0;
                // Interpolates from half of c0 to 1.2 times c1: red starts at 13 and is 37 at
                // index 32.
                auto ch = [f](double c0, double c1) { return 0.5 * c0 + (1.2 * c1 - 0.5 * c0) * f; };
                c = PaletteRgb(ch(27, 52), ch(82, 165), ch(44, 86));
            } else if (i < 128) {
                c = PaletteRgb(2.0 * i, i, 0.0);
            } else {
                c = PaletteRgb(255.0, i, 2.0 * i - 255.0);
            }
            break;
        case 5: {
            // Index 0 is set apart because its logarithm is minus infinity. Index 16 already
            // reaches 127.
            const double g = i == 0 ? 0.0 : std::min(255.0, 255.0 * std::log(static_cast<double>(i)) / std::log(255.0));
            c = PaletteRgb(g, g, g);
            break;
        }
        case 6: {
            // Brightness grows from 0.7 to 1 while t rises to a right angle and returns, leading
            // from blue through green to red.
            const double s = 0.7 + 0.3 * i / 255.0;
            const double t = i < 128 ? (pi / 2.0) * i / 127.0 : (pi / 2.0) * (1.0 - (i - 128) / 127.0);
            auto ch = [s](double x) { return 255.0 * std::min(1.0, s * x); };
            c = i < 128 ? PaletteRgb(0.0, ch(std::sin(t)), ch(std::cos(t))) : PaletteRgb(ch(std::cos(t)), ch(std::sin(t)), 0.0);
            break;
        }
        case 8: {
            const double q = static_cast<int>(i / 512.0 * 128.0 + 127.0);
            c = PaletteRgb(q, static_cast<int>(i / 256.0 * 255.0), q);
            break;
        }
        case 9: c = PaletteRgb(255.0, static_cast<int>(i / 256.0 * 255.0), static_cast<int>(i / 512.0 * 128.0 + 127.0)); break;
        case 10: c = PaletteRgb(u, u, v); break;
        case 11: c = PaletteRgb(u, v, u); break;
        case 12: c = PaletteRgb(v, v, u); break;
        case 13: c = PaletteRgb(v, u, v); break;
        case 14: c = PaletteRgb(u, v, v); break;
        default: break;  // 0, 7 and unknown types: grey
        }
        palette[static_cast<std::size_t>(i)] = c;
    }
    // ScaleToPaletteIndex cannot return 256, so this entry is reached only by naming it directly.
    palette[256] = qx::RGB(0, 0, 255);
}

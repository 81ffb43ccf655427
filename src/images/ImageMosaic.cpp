/*
 * Builds one large image from several smaller ones by their stage positions. CreateImageMosaic
 * runs through the blocks twice: first to find the range they cover, which fixes the grid, then to
 * paste each image into it. Positions are in millimetres and fields of view in micrometres, hence
 * the factors of 1000. Pasting overwrites, so where images overlap the order of the block list
 * decides which one shows.
 */
#include "images/ImageMosaic.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <cmath>

namespace images {

namespace {

constexpr double kUnsetFieldOfView = 1e37;

// False when either side is unset (or not a number).
bool FieldOfView(const CVamasBlock& block, double& fx, double& fy)
{
    block.GetFieldOfView(fx, fy);
    return fx < kUnsetFieldOfView && fy < kUnsetFieldOfView && std::isfinite(fx) && std::isfinite(fy);
}

// floor(v) as a pixel index, clamped in floating point to [lo, hi].
long long Floor(double v, long long lo, long long hi)
{
    const double f = std::floor(v);
    // The bounds are tested before the cast, since converting a double outside the integer's range
    // is undefined. The negated test also sends NaN to the lower bound.
    if (!(f >= static_cast<double>(lo)))
        return lo;
    if (f > static_cast<double>(hi))
        return hi;
    return static_cast<long long>(f);
}

}  // namespace

// Uses the first comment line that opens with a parenthesis, has "Angle:" after the closing one
// and yields at least three numbers. Metres become millimetres and x changes sign: x = 0.002 and y
// = 0.003 give (-2, 3). The point is written only on success.
bool ReadMosaicPosition(const CVamasBlock& block, CStagePoint& point)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    for (const std::string& line : lines) {
        if (line.rfind("(", 0) != 0)
            continue;
        const std::size_t close = line.find(')', 1);
        if (close == std::string::npos || line.find("Angle:", close) == std::string::npos)
            continue;
        double x = 0, y = 0, z = 0, angle = 0;
        if (qx::Scan(line.c_str(), "( %lg m , %lg m , %lg m )  Angle: %lg degrees", &x, &y, &z, &angle) < 3)
            continue;
        // A position that is not a number is no position.
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        point = CStagePoint{};
        point.x = -1000.0 * x;
        point.y = 1000.0 * y;
        return true;
    }
    return false;
}

void PasteImageIntoMosaic(double* mosaic, const CMapGrid& g, const CVamasBlock& image, double degrees)
{
    CStagePoint p;
    double fx = 0.0;
    double fy = 0.0;
    CImage in;
    if (!(g.width > kTiny && g.height > kTiny) || !ReadMosaicPosition(image, p) || !FieldOfView(image, fx, fy) ||
        !GetImage(image, 0, in) || in.width < 2 || in.height < 2)
        return;
    const int mx = in.width;
    const int my = in.height;
    // The field of view spans the mx - 1 steps between pixels, which is why images of one column
    // or row are turned away above.
    const double px = fx / (mx - 1) / 1000.0;
    const double py = fy / (my - 1) / 1000.0;
    // This equals mx / 2, so the image sits half a step to the low side of its position. With 5
    // columns and a step of 1 mm, left is 2.5 mm below p.x and right 1.5 mm above it.
    const double u = (mx - 1) / 2.0 + 0.5;
    const double v = (my - 1) / 2.0 + 0.5;
    const double left = p.x - u * px;
    const double right = p.x + (mx - 1 - u) * px;
    const double bottom = p.y - v * py;
    const double top = p.y + (my - 1 - v) * py;
    // The edges become fractional grid columns and rows, and may fall outside the grid.
    const double L = g.nx * (left - g.xmin) / g.width;
    const double R = g.nx * (right - g.xmin) / g.width;
    const double B = g.ny * (bottom - g.ymin) / g.height;
    const double T = g.ny * (top - g.ymin) / g.height;
    // Both differences are divisors below. The negated tests stop on zero and on NaN.
    if (!(std::fabs(R - L) > 0.0) || !(std::fabs(T - B) > 0.0))
        return;
    // The smaller edge comes first, so a mirrored image still gives a rising range. An image
    // wholly outside is clamped to a border column or row, where the pixel test below rejects it.
    long long c0 = Floor(std::min(L, R), 0, g.nx - 1);
    long long c1 = Floor(std::max(L, R), 0, g.nx - 1);
    long long r0 = Floor(std::min(B, T), 0, g.ny - 1);
    long long r1 = Floor(std::max(B, T), 0, g.ny - 1);
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const int h1 = mx / 2;
    const int h2 = my / 2;
    for (long long c = c0; c <= c1; ++c)
        for (long long r = r0; r <= r1; ++r) {
            // Works backwards from each grid cell to a source pixel, so an enlarged image leaves
            // no holes. Column L maps to source column 0 and column R to mx - 1.
            const double sx = (mx - 1) * (c - L) / (R - L);
            const double sy = (my - 1) * (r - B) / (T - B);
            double fi = std::floor(sx);
            double fj = std::floor(sy);
            // Turns the source position about the image centre. For 4 x 4 pixels and 90 degrees,
            // (3.2, 1.2) has offsets 1.7 and -0.3 and reads pixel (1, 3). The loops still cover
            // only the unturned rectangle, so corners turned out of it are cut off.
            if (degrees != 0.0) {
                const double dx = sx - h1 + 0.5;
                const double dy = sy - h2 + 0.5;
                fi = std::floor(ca * dx - sa * dy + h1 - 0.5);
                fj = std::floor(sa * dx + ca * dy + h2 - 0.5);
            }
            // Tested as doubles before the casts. Cells without a source pixel keep what they
            // held, so an earlier image shows through there.
            if (fi >= 0.0 && fi < mx && fj >= 0.0 && fj < my)
                mosaic[r * g.nx + c] = in.At(static_cast<int>(fi), static_cast<int>(fj));
        }
}

bool CreateImageMosaic(double degrees, const CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() || !std::isfinite(degrees))
        return false;
    const CVamasFile& file = *source.file;
    CMapRange range;
    for (int index : blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        double fx = 0.0;
        double fy = 0.0;
        if (!FieldOfView(*block, fx, fy))
            return false;
        CStagePoint p;
        // Images at one position overlap wholly: the later one wins.
        if (!ReadMosaicPosition(*block, p))
            continue;
        // Dividing by 2000 halves the field and turns micrometres into millimetres: 500 um reach
        // 0.25 mm to each side of the position.
        range.Add(p.x - fx / 2000.0, p.x + fx / 2000.0, p.y - fy / 2000.0, p.y + fy / 2000.0);
    }
    if (!range.Widen(false))
        return false;
    const double xmin = range.xmin, xmax = range.xmax, ymin = range.ymin, ymax = range.ymax;
    const double width = range.width, height = range.height;
    CMapGrid g{1024, 1024, xmin, ymin, width, height};
    // The shorter side, sized in floating point, raised to the multiple of 4
    // above it.
    int& side = height > width ? g.nx : g.ny;
    const double s = std::trunc(1024.0 * (height > width ? width / height : height / width));
    // Guards the cast below, and rejects a NaN ratio as well.
    if (!(s >= 0.0 && s <= 1024.0))
        return false;
    side = static_cast<int>(s);
    // A multiple of 4 also moves up: a 4 to 3 range gives 768 and then 772, and a square one gives
    // 1024 by 1028. The side is at least 4, however narrow the range. `side` refers into the grid,
    // so this sets its size.
    side = side - side % 4 + 4;
    const CVamasBlock* first = file.GetBlock(blocks[0]);
    if (first == nullptr)
        return false;
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment().SetExperimentMode(2);
    result->GetExperiment().SetScanMode(2);
    if (!result->SetNumberOfBlocks(1))
        return false;
    CVamasBlock& block = *result->GetBlock(0);
    const double xc = xmin + (xmax - xmin) * 0.5;
    const double yc = ymin + (ymax - ymin) * 0.5;
    // The centre is written with x negated and in metres, the form ReadMosaicPosition reads, so
    // the mosaic's own position line leads back to (xc, yc).
    double* mosaic =
        SetUpMapBlock(block, *first, g.nx, g.ny, width * 1000.0, height * 1000.0,
                      qx::Format("( %g m , %g m , 0 m ) Angle: 0", -xc / 1000.0, yc / 1000.0), source.title);
    if (mosaic == nullptr)
        return false;
    block.SetBlockIdentifier(first->GetBlockIdentifier());
    std::string species;
    first->GetSpeciesLabel(species);
    block.SetSpeciesLabel(species);
    std::string transition;
    first->GetTransitionLabel(transition);
    block.SetTransitionLabel(transition);
    for (int index : blocks)
        if (const CVamasBlock* image = file.GetBlock(index))
            PasteImageIntoMosaic(mosaic, g, *image, degrees);
    return DeliverResult(source, std::move(result), "_image");
}

}  // namespace images

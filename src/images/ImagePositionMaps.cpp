/*
 * Turns spectra measured at separate stage positions into images, one for each distinct region or
 * component name. CreatePositionMaps first collects the names, then reads the positions to find
 * their range and the grid size, then paints each fitted value at the pixel of its block. Both the
 * sizing and the painting get positions from ReadStagePosition, so a block is placed by the same
 * rules that sized the grid. Painting writes through raw pointers into the result's own blocks,
 * which SetUpMapBlock has prepared and DeliverResult takes over at the end.
 */
#include "images/ImagePositionMaps.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <cmath>

namespace images {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// One position line of the position-text layout: the count of numbers read,
// or -1 when the line is no position line (a remark in parentheses without
// "Angle:" after them is none).
int ReadPositionLine(const std::string& line, CStagePoint& p)
{
    if (StartsWith(line, "(")) {
        const std::size_t close = line.find(')', 1);
        if (close == std::string::npos || line.find("Angle:", close) == std::string::npos)
            return -1;
        double x = 0, y = 0, z = 0, angle = 0;
        int column = 0, row = 0;
        const int n = qx::Scan(line.c_str(), "( %lg m , %lg m , %lg m )  Angle: %lg Pixel ( %d , %d )", &x, &y, &z,
                               &angle, &column, &row);
        p.parenthesised = true;
        p.marker = line.find("PHI_AES") != std::string::npos;
        // Metres become millimetres and y changes sign: 0.002 m and 0.003 m give x = 2, y = -3.
        // The pixel pair counts only when six numbers were read; otherwise column and row are just
        // the zeros set above.
        p.x = 1000.0 * x;
        p.y = -1000.0 * y;
        p.has_pixel = n >= 6;
        p.column = column;
        p.row = row;
        // Should the scan report a negative count, 0 still marks this as a position line, so that
        // it replaces an earlier one instead of being skipped.
        return std::max(n, 0);
    }
    // The prefix is 15 characters long, so the search for the closing bracket starts just after
    // the opening one. The marker fields are left alone here, which lets those of an earlier
    // parenthesised line survive.
    if (StartsWith(line, "Description : (") && line.find(')', 15) != std::string::npos) {
        double x = 0, y = 0, z = 0;
        const int n = qx::Scan(line.c_str(), "Description : ( %lg , %lg , %lg )", &x, &y, &z);
        // Millimetres already: the metres of the other form times 1000.
        p.x = x;
        p.y = -y;
        // The point may arrive as a copy of an earlier line's result, so a pixel pair from that
        // line has to be cleared.
        p.has_pixel = false;
        return std::max(n, 0);
    }
    return -1;
}

// Paints one value at the point of `block` into `map` by the painter rules
// of the layout.
void PaintPoint(const CVamasBlock& block, PositionLayout layout, const CMapGrid& g, double* map, bool accumulate,
                double value)
{
    const bool text = layout == PositionLayout::PositionText;
    // The negated comparisons also turn away values and extents that are not numbers. The text
    // layout lets zero and negative values pass, because a marked point stores its value whatever
    // its sign.
    if ((!text && !(value > 0.0)) || !(g.width > kTiny && g.height > kTiny))
        return;
    CStagePoint p;
    if (!ReadStagePosition(block, layout, p))
        return;
    // Nearest grid index. With nx = 32, xmin = -0.5 and width = 11, x = 10 gives 32 * 10.5 / 11 +
    // 0.5 = 31.05, so column 31.
    const double fc = std::floor(g.nx * (p.x - g.xmin) / g.width + 0.5);
    const double fr = std::floor(g.ny * (p.y - g.ymin) / g.height + 0.5);
    // Clamped as doubles before they become pixel indices.
    long long c = static_cast<long long>(std::clamp(fc, -1.0, static_cast<double>(g.nx)));
    // The limits -1 and ny lie just outside the grid, so a point beyond it is still recognised as
    // outside by the test further down, while a huge value cannot overflow the conversion.
    long long r = static_cast<long long>(std::clamp(fr, -1.0, static_cast<double>(g.ny)));
    if (text) {
        // A pixel pair inside the grid takes precedence over the computed place. Rows are turned
        // over: with ny = 4, row 0 of the line is row 3 of the map.
        if (p.has_pixel && p.column >= 0 && p.column < g.nx && p.row >= 0 && p.row < g.ny) {
            c = p.column;
            r = g.ny - 1 - p.row;
        }
        // In the text layout a point that rounds off the grid goes to the nearest edge pixel
        // instead of being dropped.
        c = std::clamp<long long>(c, 0, g.nx - 1);
        r = std::clamp<long long>(r, 0, g.ny - 1);
        // A marked point overwrites the pixel, so the last spectrum painted there wins, even with
        // a smaller or negative value.
        if (p.marker) {
            map[r * g.nx + c] = value;
            return;
        }
    }
    if (c < 0 || c >= g.nx || r < 0 || r >= g.ny)
        return;
    double& pixel = map[r * g.nx + c];
    // The comparison is with the total so far, so the order of the blocks matters when
    // accumulating: 5 then 7 gives 12, and a following 3 changes nothing, whereas 3, 5, 7 ends at
    // 8.
    if (value > pixel) {
        if (!accumulate)
            pixel = value;
        else if (!text || value > 0.0)
            pixel += value;
    }
}

// The value of a quantity and whether it accumulates.
double RegionValue(const CQuantRegion& q, int quantity, int index)
{
    // Codes other than 1, 2 and 3 mean the area divided by the sensitivity factor; a factor not
    // above kTiny gives 0 instead of a division by almost zero.
    switch (quantity) {
    case 1: return q.GetPosition();
    case 2: return q.GetFwhm();
    case 3: return index;
    default: return q.GetRSF() > kTiny ? q.GetArea() / q.GetRSF() : 0.0;
    }
}

// As RegionValue, except that the intensity is also divided by the component's correction: area
// 600 with factor 2 and correction 1.5 gives 200.
double ComponentValue(const CComponent& c, int quantity, int index)
{
    switch (quantity) {
    case 1: return c.GetPosition();
    case 2: return c.GetFwhm();
    case 3: return index;
    default: {
        const double s = c.GetRsf() * c.GetCorrection();
        return s > kTiny ? c.GetArea() / s : 0.0;
    }
    }
}

// The match is exact and case-sensitive; a tag that is none of the three words leaves the caller's
// quantity in force.
int QuantityOfTag(const std::string& tag, int quantity)
{
    if (tag == "position")
        return 1;
    if (tag == "fwhm")
        return 2;
    if (tag == "block")
        return 3;
    return quantity;
}

// Returns the position of the name, appending it when it is new. Earlier entries never move, so an
// index stays valid as the list grows, and a region and a component of the same name share one
// map.
int NameIndex(std::vector<std::string>& names, const std::string& name)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
}

}  // namespace

void CMapRange::Add(double x0, double x1, double y0, double y1)
{
    xmin = std::min(xmin, x0);
    xmax = std::max(xmax, x1);
    ymin = std::min(ymin, y0);
    ymax = std::max(ymax, y1);
}

bool CMapRange::Widen(bool centre_thin)
{
    // These are the starting values of the range, so an untouched limit means that nothing was
    // added.
    if (xmax == -1e100 || xmin == 1e100 || ymax == -1e100 || ymin == 1e100)
        return false;
    width = std::fabs(xmax - xmin);
    height = std::fabs(ymax - ymin);
    if (width < kTiny && height < kTiny)
        return false;
    // The extent measured before widening is used for both ends: 0 to 10 becomes -0.5 to 10.5, and
    // the width is then taken again as 11.
    xmin -= 0.05 * width;
    xmax += 0.05 * width;
    ymin -= 0.05 * height;
    ymax += 0.05 * height;
    width = std::fabs(xmax - xmin);
    height = std::fabs(ymax - ymin);
    if (!centre_thin)
        return true;
    // A side of no extent around its common value.
    if (width < kTiny) {
        // A thin side has hardly moved in the widening, so its lower limit serves as the centre.
        // With the height widened to 11 the side reaches 0.55 either way and becomes 1.1 wide. The
        // other side cannot be thin too, as that case has already returned.
        const double centre = xmin;
        xmin = centre - 0.05 * height;
        xmax = centre + 0.05 * height;
        width = std::fabs(xmax - xmin);
    }
    if (height < kTiny) {
        const double centre = ymin;
        ymin = centre - 0.05 * width;
        ymax = centre + 0.05 * width;
        height = std::fabs(ymax - ymin);
    }
    return true;
}

// An unknown mode leaves `layout` unwritten, so it may be used only after a true result.
bool LayoutOfMode(int mode, PositionLayout& layout)
{
    switch (mode) {
    case 2: layout = PositionLayout::StageRadiusAngle; return true;
    case 3: layout = PositionLayout::StageXY; return true;
    case 4: layout = PositionLayout::BracketXY; return true;
    case 5: layout = PositionLayout::PositionText; return true;
    case 6:
    case 7:
    case 8: layout = PositionLayout::FoVPosition; return true;
    default: return false;
    }
}

namespace {

// Text positions are taken from the last position line of the block, those of the other layouts
// from the first line that scans completely. In the loop over lines, `continue` inside the switch
// moves on to the next comment line.
bool ReadLayoutPosition(const CVamasBlock& block, PositionLayout layout, CStagePoint& point)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    point = CStagePoint{};
    if (layout == PositionLayout::PositionText) {
        int numbers = -1;
        CStagePoint p;
        for (const std::string& line : lines) {
            // Working on a copy keeps a rejected line from disturbing the point, yet lets an
            // accepted line inherit the fields it does not set.
            CStagePoint q = p;
            const int n = ReadPositionLine(line, q);
            if (n < 0)
                continue;
            numbers = n;
            p = q;
        }
        // The marker of the last parenthesised line counts even without a
        // position.
        point.parenthesised = p.parenthesised;
        point.marker = p.marker;
        // The count belongs to the last position line alone: a later line with fewer than three
        // numbers cancels a complete earlier one.
        if (numbers < 3)
            return false;
        point = p;
        return true;
    }
    for (const std::string& line : lines) {
        switch (layout) {
        case PositionLayout::StageRadiusAngle:
        case PositionLayout::StageXY: {
            double x = 0, y = 0, z = 0, r = 0;
            if (line.find("Stage coordinates:") == std::string::npos ||
                qx::Scan(line.c_str(), "Stage coordinates:x=%lg,y=%lg,z=%lg,r=%lg", &x, &y, &z, &r) != 4)
                continue;
            if (layout == PositionLayout::StageXY) {
                point.x = x;
                point.y = -y;
            } else {
                // The radius comes from x and y, but the direction comes from r in degrees: x = 3,
                // y = 4, r = 180 gives R = 5 and the point (-5, 0), apart from rounding.
                const double R = std::sqrt(x * x + y * y);
                point.x = R * std::cos(r * kPi / 180.0);
                point.y = -R * std::sin(r * kPi / 180.0);
            }
            return true;
        }
        case PositionLayout::FoVPosition: {
            double x = 0, y = 0;
            if (!StartsWith(line, "FoV Position [") || qx::Scan(line.c_str(), "FoV Position [ %lg ,%lg ] um", &x, &y) != 2)
                continue;
            // Micrometres to millimetres; y keeps its sign here, unlike in the stage layouts.
            point.x = 0.001 * x;
            point.y = 0.001 * y;
            return true;
        }
        case PositionLayout::BracketXY: {
            double x = 0, y = 0;
            // The labelled bracket is preferred, since another bracket may stand earlier in the
            // line; without the label the first bracket is tried.
            const std::size_t xy = line.find("X Y [");
            int n = 0;
            if (xy != std::string::npos)
                n = qx::Scan(line.c_str() + xy, "X Y [ %lg , %lg ]", &x, &y);
            else if (const std::size_t open = line.find('['); open != std::string::npos)
                n = qx::Scan(line.c_str() + open, "[ %lg , %lg ]", &x, &y);
            if (n != 2)
                continue;
            point.x = x / 1000.0;
            point.y = y / 1000.0;
            return true;
        }
        default:
            return false;
        }
    }
    return false;
}

}  // namespace

// After a false result x and y may still hold unusable numbers, while `parenthesised` and `marker`
// can be relied on in the text layout.
bool ReadStagePosition(const CVamasBlock& block, PositionLayout layout, CStagePoint& point)
{
    // A position that is not a number is no position.
    return ReadLayoutPosition(block, layout, point) && std::isfinite(point.x) && std::isfinite(point.y);
}

double* SetUpMapBlock(CVamasBlock& map, const CVamasBlock& tpl, int nx, int ny, double fov_x, double fov_y,
                      const std::string& comment, const std::string& title)
{
    double source_energy = 0.0;
    if (!tpl.GetSourceEnergy(source_energy))
        source_energy = 0.0;
    std::string source_label;
    tpl.GetAnalysisSourceLabel(source_label);
    map.SetImageDimensions(nx, ny);
    map.SetFieldOfView(fov_x, fov_y);
    map.SetNumberOfExperimentalVariables(1);
    map.SetExperimentalVariableValueAt(0, 0.0);
    map.InsertCommentLine(comment);
    map.SetSampleIdentifier(title);
    map.SetNumberOfCorrespondingVariables(1);
    map.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    map.SetTechnique(tpl.GetTechnique());
    map.SetAnalyserMode(tpl.GetAnalyserMode());
    map.AllocateOrdinates(nx * ny);
    map.SetImageDimensions(nx, ny);
    map.SetAnalysisSourceLabel(source_label);
    map.SetSourceEnergy(source_energy);
    map.SetAbscissaLabel("Kinetic Energy");
    map.SetSignalCollectionTime(1.0);
    map.SetNumberOfScans(1);
    int count = 0;
    double* values = nullptr;
    // The painters index up to nx * ny - 1 without further checks, so an array of another length
    // is refused here. The pointer returned belongs to the map block and must not outlive it.
    if (!map.GetOrdinateArray(0, count, values) || count != nx * ny)
        return nullptr;
    return values;
}

bool CreatePositionMaps(int mode, int quantity, const CImageSource& source, const std::vector<int>& blocks)
{
    PositionLayout layout;
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() || !LayoutOfMode(mode, layout))
        return false;
    const CVamasFile& file = *source.file;
    const long long N = static_cast<long long>(blocks.size());
    // The names, in order of first appearance.
    std::vector<std::string> names;
    // Names are collected from blocks without a readable position too, so a map can remain
    // entirely zero.
    for (int index : blocks)
        if (const CVamasBlock* block = file.GetBlock(index)) {
            for (int i = 0; i < block->GetNumberOfRegions(); ++i)
                NameIndex(names, block->GetRegion(i)->GetName());
            for (int i = 0; i < block->GetNumberOfComponents(); ++i)
                NameIndex(names, block->GetComponent(i)->GetName());
        }
    // The points, their range, distinct positions and pixel indices.
    CMapRange range;
    std::vector<double> distinct_x;
    std::vector<double> distinct_y;
    int max_column = 0;
    int max_row = 0;
    bool marker = false;
    for (int index : blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        CStagePoint p;
        const bool found = ReadStagePosition(*block, layout, p);
        // The marker is that of the last parenthesised line read so far, in
        // this block or an earlier one.
        if (p.parenthesised)
            marker = p.marker;
        if (!found)
            continue;
        // Spectra at one position (the C 1s and O 1s of one point) share
        // its pixel; the painters settle what each map keeps there.
        range.Add(p.x, p.x, p.y, p.y);
        if (layout != PositionLayout::PositionText)
            continue;
        if (marker) {
            auto near = [](const std::vector<double>& list, double v) {
                for (double d : list)
                    if (std::fabs(d - v) <= 1e-5)
                        return true;
                return false;
            };
            // Both lists stop growing once a second y has been seen, so distinct_x counts the
            // points of the first row, provided the blocks are listed row by row. Values within
            // 1e-5 count as equal.
            if (distinct_y.size() <= 1 && !near(distinct_x, p.x))
                distinct_x.push_back(p.x);
            if (distinct_y.size() <= 1 && !near(distinct_y, p.y))
                distinct_y.push_back(p.y);
        }
        if (p.has_pixel) {
            max_column = std::max(max_column, p.column);
            max_row = std::max(max_row, p.row);
        }
    }
    if (!range.Widen(true))
        return false;
    const double xmin = range.xmin, xmax = range.xmax, ymin = range.ymin, ymax = range.ymax;
    const double width = range.width, height = range.height;
    // The grid, sized in floating point and checked before it is allocated.
    double fx = 0.0;
    double fy = 0.0;
    // Pixel indices start at 0, so a largest column of 63 means 64 columns.
    if (max_column >= 2 && max_row >= 2) {
        fx = max_column + 1.0;
        fy = max_row + 1.0;
    } else if (!distinct_x.empty() && !distinct_y.empty()) {
        fx = static_cast<double>(distinct_x.size());
        // N counts the listed blocks, not distinct points: 7 blocks in 3 columns give ceil(7.5 /
        // 3) = 3 rows.
        fy = std::ceil((N + 0.5) / fx);
    } else {
        // The longer side gets the base size and the shorter one follows the aspect ratio: 100
        // blocks have root 10 and so base 32, and a range 1.1 wide and 11 high becomes 3 x 32.
        const double root = std::sqrt(static_cast<double>(N));
        const double base = root < 32 ? 32 : root < 64 ? 64 : root < 128 ? 128 : 256;
        if (height > width) {
            fy = base;
            fx = std::trunc(base * width / height);
        } else {
            fx = base;
            fy = std::trunc(base * height / width);
        }
    }
    // A very narrow range can truncate to 0 pixels and is refused here. The test is written so
    // that a size that is not a number fails as well, before the conversion to int.
    if (!(fx >= 1.0 && fy >= 1.0 && fx * fy <= static_cast<double>(kMaxPixels)))
        return false;
    CMapGrid g{static_cast<int>(fx), static_cast<int>(fy), xmin, ymin, width, height};
    if (names.empty())
        return false;
    // The first listed block is the template for the maps and must exist, although missing blocks
    // later in the list are skipped.
    const CVamasBlock* first = file.GetBlock(blocks[0]);
    if (first == nullptr)
        return false;
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment().SetExperimentMode(2);
    result->GetExperiment().SetScanMode(2);
    if (!result->SetNumberOfBlocks(static_cast<int>(names.size())))
        return false;
    const double xc = xmin + (xmax - xmin) * 0.5;
    const double yc = ymin + (ymax - ymin) * 0.5;
    const std::string comment = qx::Format("( %g m , %g m , 0 m ) Angle: 0", -xc / 1000.0, -yc / 1000.0);
    std::vector<double*> maps(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        CVamasBlock& map = *result->GetBlock(static_cast<int>(k));
        // The field of view is passed in micrometres, hence the factor 1000 on the millimetre
        // extents.
        maps[k] = SetUpMapBlock(map, *first, g.nx, g.ny, width * 1000.0, height * 1000.0, comment, source.title);
        if (maps[k] == nullptr)
            return false;
        map.SetBlockIdentifier(names[k]);
        map.SetSpeciesLabel(names[k]);
        map.SetTransitionLabel(" ");
    }
    for (int index : blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
            const CQuantRegion& q = *block->GetRegion(i);
            // The background type outranks the tag, so such a region gives its FWHM even when
            // tagged "position". Only code 0 accumulates.
            const int code = q.GetBackgroundType() == CQuantRegion::BG_SP2SP3 ? 2 : QuantityOfTag(q.GetTag(), quantity);
            // The name was collected in the first loop over the same blocks, so NameIndex appends
            // nothing here and the index stays within `maps`.
            PaintPoint(*block, layout, g, maps[NameIndex(names, q.GetName())], code == 0, RegionValue(q, code, index));
        }
        for (int i = 0; i < block->GetNumberOfComponents(); ++i) {
            const CComponent& c = *block->GetComponent(i);
            const int code = QuantityOfTag(c.GetTag(), quantity);
            PaintPoint(*block, layout, g, maps[NameIndex(names, c.GetName())], code == 0,
                       ComponentValue(c, code, index));
        }
    }
    return DeliverResult(source, std::move(result), "_image");
}

}  // namespace images

#include "images/ImageNoiseReduction.h"

#include "multivariate/SVDecom.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <array>

namespace images {

namespace {

// Offsets (dx, dy) of the nine columns; column 0 is the one written back.
constexpr std::array<std::array<int, 2>, 9> kWindow = {
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2}}};

}  // namespace

bool ProjectOnDominantFactor(std::vector<std::vector<double>>& columns, bool every_column)
{
    if (columns.empty() || columns[0].empty())
        return false;
    const std::size_t m = columns[0].size();
    bool any = false;
    for (const auto& column : columns) {
        if (column.size() != m)
            return false;
        any = any || std::any_of(column.begin(), column.end(), [](double v) { return v != 0.0; });
    }
    // Columns of zeros stay zero.
    if (!any)
        return true;
    if (m < columns.size())
        return false;
    std::vector<const double*> pointers;
    for (const auto& column : columns)
        pointers.push_back(column.data());
    CSVDecom svd(static_cast<int>(m), static_cast<int>(columns.size()));
    std::vector<double> u;
    if (!svd.DecomposeColumns(pointers, 0) || !svd.GetSortedLeftVector(0, u, true) || u.size() != m)
        return false;
    double s = 0.0;
    for (double v : u)
        s += v * v;
    const std::size_t last = every_column ? columns.size() : 1;
    for (std::size_t k = 0; k < last; ++k) {
        double p = 0.0;
        for (std::size_t r = 0; r < m; ++r)
            p += columns[k][r] * u[r];
        const double c = s > kTiny ? p / s : 0.0;
        for (std::size_t r = 0; r < m; ++r)
            columns[k][r] = c * u[r];
    }
    return true;
}

bool MAFReduceImage(const double* values, int width, int height, std::vector<double>& out)
{
    out.assign(values, values + static_cast<long long>(width) * height);
    const int w = width - 2;
    const int h = height - 2;
    if (w <= 0 || h <= 0)
        return true;
    const long long m = static_cast<long long>(w) * h;
    std::vector<std::vector<double>> columns(9, std::vector<double>(static_cast<std::size_t>(m)));
    for (int k = 0; k < 9; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                columns[k][static_cast<long long>(y) * w + x] =
                    values[static_cast<long long>(y + kWindow[k][1]) * width + x + kWindow[k][0]];
    if (!ProjectOnDominantFactor(columns, false))
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<long long>(y + 1) * width + x + 1] = columns[0][static_cast<long long>(y) * w + x];
    return true;
}

int MAFNoiseReduceImages(CVamasFile* file, const std::vector<int>& blocks)
{
    if (file == nullptr || file->GetExperiment().GetExperimentMode() != 2 || blocks.empty())
        return 0;
    // Image by image: a failure ends the run, the images before it keep
    // their reduced values and the failing one its history line.
    for (int index : blocks) {
        CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            return 0;
        BeginInPlace(*block, "calc MAF Noise Reduced Image x9");
        int width = 0;
        int height = 0;
        if (!block->GetImageDimensions(width, height) || width < 0 || height < 0 ||
            static_cast<long long>(width) * height > kMaxPixels)
            return 0;
        int count = 0;
        double* values = nullptr;
        if (!block->GetOrdinateArray(0, count, values) || values == nullptr || width < 6 || height < 6)
            return 0;
        // Positions beyond the values read as 0 and are not written back.
        const long long n = static_cast<long long>(width) * height;
        std::vector<double> grid(static_cast<std::size_t>(n), 0.0);
        std::copy(values, values + std::min<long long>(count, n), grid.begin());
        std::vector<double> reduced;
        if (!MAFReduceImage(grid.data(), width, height, reduced))
            return 0;
        std::copy(reduced.begin(), reduced.begin() + std::min<long long>(count, n), values);
    }
    return 1;
}

namespace {

// The four parts of `in` as the columns of a decomposition: the 2 x 2
// windows (`windows`), or the pixels of each parity; w x h values each.
std::vector<std::vector<double>> FourColumns(const CImage& in, bool windows, int w, int h)
{
    constexpr std::array<std::array<int, 2>, 4> kOffsets = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    std::vector<std::vector<double>> columns(4, std::vector<double>(static_cast<std::size_t>(w) * h, 0.0));
    const long long n = in.Count();
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = windows ? x + kOffsets[k][0] : 2 * x + kOffsets[k][0];
                const int sy = windows ? y + kOffsets[k][1] : 2 * y + kOffsets[k][1];
                // A split position whose pair starts at the last value is left out.
                if (!windows && 2LL * x + 2LL * y * in.width >= n - 1)
                    continue;
                columns[k][static_cast<long long>(y) * w + x] = in.At(sx, sy);
            }
    return columns;
}

// Images of at least 4 x 4 within the size limit.
bool QuarterableImage(const CImage& image)
{
    return WithinPixelLimit(image.width, image.height) && image.width >= 4 && image.height >= 4;
}

// Result blocks 4i .. 4i + 3 of `result` from image `index` of the source,
// w x h each, holding the four columns.
bool StoreFour(CVamasFile& result, int i, const CImageSource& source, int index,
               const std::vector<std::vector<double>>& columns, int w, int h)
{
    for (int k = 0; k < 4; ++k) {
        if (!SetUpResultImage(result, 4 * i + k, *source.file, index, w, h))
            return false;
        CImage out;
        if (!GetImage(*result.GetBlock(4 * i + k), 0, out))
            return false;
        std::copy(columns[k].begin(), columns[k].end(), out.values);
    }
    return true;
}

}  // namespace

int MAFNoiseReduceImages2x2(const CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() ||
        source.file->GetExperiment().GetExperimentMode() != 2 || 4LL * blocks.size() > CVamasFile::kMaxBlocks)
        return 0;
    auto result = NewResultFile(*source.file, static_cast<int>(4 * blocks.size()));
    if (!result)
        return 0;
    // Image by image, as the 3 x 3 form: a failure ends the run and the
    // images before it keep their new values.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        CVamasBlock* block = source.file->GetBlock(blocks[i]);
        if (block == nullptr)
            return 0;
        BeginInPlace(*block, "calc MAF Noise Reduced Image");
        CImage in;
        if (!GetImage(*block, 0, in) || in.width < 4 || in.height < 4)
            return 0;
        const int w = in.width - 1, h = in.height - 1;
        std::vector<std::vector<double>> columns = FourColumns(in, true, w, h);
        if (!ProjectOnDominantFactor(columns, true) ||
            !StoreFour(*result, static_cast<int>(i), source, blocks[i], columns, w, h))
            return 0;
        // Each pixel takes its window's new value; the last column and row
        // repeat the ones before them, the last pixel keeps its value.
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                if (x == w && y == h)
                    continue;
                const int cx = std::min(x, w - 1), cy = std::min(y, h - 1);
                in.At(x, y) = columns[0][static_cast<long long>(cy) * w + cx];
            }
    }
    return DeliverResult(source, std::move(result), "_MAF") ? 1 : 0;
}

int MAFSplitImages(const CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() ||
        4LL * blocks.size() > CVamasFile::kMaxBlocks)
        return 0;
    auto result = NewResultFile(*source.file, static_cast<int>(4 * blocks.size()));
    if (!result)
        return 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* block = source.file->GetBlock(blocks[i]);
        CImage in;
        if (block == nullptr || !GetImage(*block, 0, in) || !QuarterableImage(in))
            return 0;
        const int w = in.width / 2, h = in.height / 2;
        std::vector<std::vector<double>> columns = FourColumns(in, false, w, h);
        if (!ProjectOnDominantFactor(columns, true) ||
            !StoreFour(*result, static_cast<int>(i), source, blocks[i], columns, w, h))
            return 0;
    }
    return DeliverResult(source, std::move(result), "_MAF") ? 1 : 0;
}

}  // namespace images

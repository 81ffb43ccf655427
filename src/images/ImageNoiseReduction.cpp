#include "images/ImageNoiseReduction.h"

#include "multivariate/SVDecom.h"

#include <algorithm>
#include <array>

namespace images {

namespace {

// Offsets (dx, dy) of the nine columns; column 0 is the one written back.
constexpr std::array<std::array<int, 2>, 9> kWindow = {
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2}}};

}  // namespace

bool MAFReduceImage(const double* values, int width, int height, std::vector<double>& out)
{
    out.assign(values, values + static_cast<long long>(width) * height);
    const int w = width - 2;
    const int h = height - 2;
    if (w <= 0 || h <= 0)
        return true;
    const long long m = static_cast<long long>(w) * h;
    std::vector<std::vector<double>> columns(9, std::vector<double>(static_cast<std::size_t>(m)));
    bool any = false;
    for (int k = 0; k < 9; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double v = values[static_cast<long long>(y + kWindow[k][1]) * width + x + kWindow[k][0]];
                columns[k][static_cast<long long>(y) * w + x] = v;
                any = any || v != 0.0;
            }
    // An image of zeros stays zero.
    if (!any)
        return true;
    if (m < 9)
        return false;
    std::array<const double*, 9> pointers;
    for (int k = 0; k < 9; ++k)
        pointers[k] = columns[k].data();
    CSVDecom svd(static_cast<int>(m), 9);
    std::vector<double> u;
    if (!svd.DecomposeColumns(pointers, 0) || !svd.GetSortedLeftVector(0, u, true) ||
        u.size() != static_cast<std::size_t>(m))
        return false;
    double s = 0.0;
    double p = 0.0;
    for (long long r = 0; r < m; ++r) {
        s += u[r] * u[r];
        p += columns[0][r] * u[r];
    }
    const double c = s > kTiny ? p / s : 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<long long>(y + 1) * width + x + 1] = c * u[static_cast<long long>(y) * w + x];
    return true;
}

int MAFNoiseReduceImages(CVamasFile* file, const std::vector<int>& blocks)
{
    if (file == nullptr || file->GetExperiment().GetExperimentMode() != 2 || blocks.empty())
        return 0;
    std::vector<std::vector<double>> reduced;
    reduced.reserve(blocks.size());
    for (int index : blocks) {
        const CVamasBlock* block = file->GetBlock(index);
        CImage image;
        if (block == nullptr || !GetImage(*block, 0, image) || image.width < 6 || image.height < 6 ||
            image.Count() > kMaxPixels)
            return 0;
        reduced.emplace_back();
        if (!MAFReduceImage(image.values, image.width, image.height, reduced.back()))
            return 0;
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        CVamasBlock& block = *file->GetBlock(blocks[i]);
        BeginInPlace(block, "calc MAF Noise Reduced Image x9");
        CImage image;
        GetImage(block, 0, image);
        std::copy(reduced[i].begin(), reduced[i].end(), image.values);
    }
    return 1;
}

}  // namespace images

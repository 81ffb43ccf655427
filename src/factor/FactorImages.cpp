/*
 * Builds image files from spectra or factor vectors, and deconvolves a spectrum in place with a
 * filter taken from an SVD. The two image builders check their input, make a result file of one
 * block per image, let SetUpFactorImage copy labels from a reference block and size the pixel
 * array, then fill the pixels and hand the file to images::DeliverResult. Pixels run column by
 * column. A process-wide counter numbers the abstract-factor documents. The deconvolution shares
 * no state with the image code.
 */
#include "factor/FactorImages.h"

#include "multivariate/SVDecom.h"
#include "platform/StringUtil.h"
#include "svd/RowKernels.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace {

std::atomic<int> g_factor_documents{1};

// The kernel matrix has 4a + 1 rows, so a = 49 with 197 rows is accepted and a = 50 with 201 is
// refused.
constexpr int kMaxKernelMatrix = 200;

// A new image file of `count` blocks with a fresh "MAPSV" / "MAPPING" header.
std::unique_ptr<CVamasFile> NewFactorImageFile(int count)
{
    auto result = std::make_unique<CVamasFile>();
    // CreateAbstractFactorImages recognises an image set by this same pair of modes, so a file
    // built here gets no factor images of its own.
    result->GetExperiment().SetExperimentMode(2);
    result->GetExperiment().SetScanMode(2);
    if (!result->SetNumberOfBlocks(count))
        return nullptr;
    return result;
}

// The header of an image of rows x columns pixels taken from `reference`;
// its one variable allocated. Returns the pixel array, or null.
double* SetUpFactorImage(CVamasBlock& block, const CVamasBlock& reference, int rows, int columns, double value)
{
    std::string source_label, species, transition;
    reference.GetAnalysisSourceLabel(source_label);
    reference.GetSpeciesLabel(species);
    reference.GetTransitionLabel(transition);
    double energy = 0.0;
    if (!reference.GetSourceEnergy(energy))
        energy = 0.0;
    // Scans and time per scan are folded into one time because the image is written with a single
    // scan: 5 scans of 0.2 become 1.0. The negated test also sends a NaN time to 1.0.
    double dwell = reference.GetNumberOfScans() * reference.GetSignalCollectionTime();
    if (!(reference.GetNumberOfScans() > 0 && reference.GetSignalCollectionTime() > 1e-20))
        dwell = 1.0;
    block.SetImageDimensions(rows, columns);
    block.SetExperimentalVariableValue(value);
    block.SetBlockIdentifier(reference.GetBlockIdentifier());
    block.SetTechnique(reference.GetTechnique());
    block.SetAnalyserMode(reference.GetAnalyserMode());
    block.SetAnalysisSourceLabel(source_label);
    block.SetSourceEnergy(energy);
    block.SetSpeciesLabel(species);
    block.SetTransitionLabel(transition);
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetSignalCollectionTime(dwell);
    block.SetNumberOfScans(1);
    block.SetNumberOfCorrespondingVariables(1);
    const int n = rows * columns;
    block.AllocateOrdinates(n);
    block.SetImageDimensions(rows, columns);
    int count = 0;
    double* out = nullptr;
    if (!block.GetOrdinateArray(0, count, out) || out == nullptr || count != n)
        return nullptr;
    return out;
}

}  // namespace

int CFactorImages::SpectraToChannelImages(const images::CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty())
        return 0;
    CVamasFile& file = *source.file;
    const int columns = static_cast<int>(blocks.size());
    int rows = -1;
    int channels = 0;
    for (int index : blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return 0;
        const int r = block->GetNumberOfCorrespondingVariables();
        int points = 0;
        const double* y = nullptr;
        if (!block->GetOrdinateArray(0, points, y) || y == nullptr)
            return 0;
        // After the loop this is the length of variable 0 of the last block; the gathering loop
        // below compares every variable with it.
        channels = points;
        if (r <= 2 || columns <= 2 || (rows >= 0 && r != rows))
            return 0;
        rows = r;
    }
    // An image's pixels are counted in an int.
    if (channels < 1 || static_cast<long long>(rows) * columns > std::numeric_limits<int>::max())
        return 0;
    auto result = NewFactorImageFile(channels);
    if (!result)
        return 0;
    const CVamasBlock& reference = *file.GetBlock(blocks.front());
    std::vector<double> abscissa;
    if (!reference.GetAbscissaValues(abscissa) || static_cast<int>(abscissa.size()) != channels)
        return 0;
    const int technique = reference.GetTechnique();
    double energy = 0.0;
    if (!reference.GetSourceEnergy(energy))
        energy = 0.0;
    const bool photo = technique == kTechniqueXPS || technique == kTechniqueUPS;
    std::vector<const double*> variables;
    // The pointers are borrowed from the blocks and pushed in what is already pixel order: with 3
    // rows, variable 1 of the third listed block is entry 7.
    for (int index : blocks) {
        const CVamasBlock& block = *file.GetBlock(index);
        for (int v = 0; v < rows; ++v) {
            int points = 0;
            const double* y = nullptr;
            if (!block.GetOrdinateArray(v, points, y) || y == nullptr || points != channels)
                return 0;
            variables.push_back(y);
        }
    }
    for (int p = 0; p < channels; ++p) {
        const double x = abscissa[static_cast<std::size_t>(p)];
        // Each image carries its channel's value as experimental variable; for XPS and UPS that is
        // source energy less abscissa, so 1486.6 and 285 give 1201.6.
        double* out = SetUpFactorImage(*result->GetBlock(p), reference, rows, columns, photo ? energy - x : x);
        if (out == nullptr)
            return 0;
        // Pixel (variable v, list position j) at j x rows + v.
        for (std::size_t at = 0; at < variables.size(); ++at)
            out[at] = variables[at][p];
    }
    return images::DeliverResult(source, std::move(result), "_image") ? 1 : 0;
}

int CFactorImages::CreateAbstractFactorImages(const CVamasFile& file, const double* vectors, int a, int b, int rows,
                                              int columns, images::IImageDocuments* documents)
{
    if (vectors == nullptr || a <= 0 || b <= 0 || file.GetNumberOfBlocks() < 1 || file.GetBlock(0) == nullptr)
        return 0;
    const CVamasExp& header = file.GetExperiment();
    // Tested before the grid and the document opener, so an image set counts as success whatever
    // those are.
    if (header.GetScanMode() == 2 && header.GetExperimentMode() == 2)
        return 1;
    // The product is taken in 64 bits so that it cannot wrap and match b by accident. Each vector
    // takes one block, hence the bound on a.
    if (rows <= 2 || columns <= 2 || static_cast<long long>(rows) * columns != b || a > CVamasFile::kMaxBlocks ||
        documents == nullptr)
        return 0;
    const CVamasBlock& reference = *file.GetBlock(0);
    auto result = NewFactorImageFile(a);
    if (!result)
        return 0;
    for (int i = 0; i < a; ++i) {
        double* out = SetUpFactorImage(*result->GetBlock(i), reference, rows, columns, 0.0);
        if (out == nullptr)
            return 0;
        const double* v = vectors + static_cast<std::size_t>(i) * static_cast<std::size_t>(b);
        // Vectors keep the blocks of one variable together, images the variables of one block, so
        // this transposes: with 3 rows and 4 columns, variable 1 of block 2 is read at 6 and
        // written at 7.
        for (int k = 0; k < columns; ++k)
            for (int l = 0; l < rows; ++l)
                out[k * rows + l] = v[l * columns + k];
    }
    // The counter moves on only when the document opened.
    images::CImageSource target;
    target.title = qx::Format("Abstract Factors %d", g_factor_documents.load());
    target.documents = documents;
    if (!images::DeliverResult(target, std::move(result), "_image"))
        return 0;
    g_factor_documents.fetch_add(1);
    return 1;
}

// One row of the pseudo-inverse of K acts as a filter that slides over the data, so the
// decomposition is done once and not for each sample.
int CFactorImages::SvdDeconvolveGaussian(CVamasBlock* block, int a)
{
    if (a <= 1 || block == nullptr)
        return 0;
    block->SaveOriginalData();
    int n = 0;
    double* y = nullptr;
    if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y) || y == nullptr)
        return 0;
    const int e = 4 * a + 1;
    if (n < e || e > kMaxKernelMatrix)
        return 0;
    const int w = 2 * a + 1;
    std::vector<double> g(static_cast<std::size_t>(w));
    double sum = 0.0;
    for (int t = 0; t < w; ++t) {
        // The kernel spans x = -3 to 3 whatever a is; a = 3 gives steps of 1.
        const double x = (t - a) / (a / 3.0);
        g[static_cast<std::size_t>(t)] = std::exp(-x * x);
        sum += g[static_cast<std::size_t>(t)];
    }
    for (double& v : g)
        v /= sum;
    // K column-major: row m (a .. 3a) holds the kernel centred on column m.
    const std::size_t size = static_cast<std::size_t>(e);
    // For a = 2 this is 9 x 9: row 2 fills columns 0 to 4, row 6 fills columns 4 to 8, and the two
    // rows at either end stay zero.
    std::vector<double> K(size * size, 0.0);
    for (int m = a; m <= 3 * a; ++m)
        for (int t = 0; t < w; ++t)
            K[static_cast<std::size_t>(m - a + t) * size + static_cast<std::size_t>(m)] = g[static_cast<std::size_t>(t)];
    std::vector<const double*> columns;
    for (int c = 0; c < e; ++c)
        columns.push_back(K.data() + static_cast<std::size_t>(c) * size);
    CSVDecom svd(e, e);
    if (!svd.DecomposeColumns(columns, 0))
        return 0;
    // Only element 2a + 1 of each solution is kept: one row of the
    // pseudo-inverse, with singular values below 1e-9 of the largest left
    // out (K has only 2a + 1 non-zero rows, so half its singular values are
    // zero and must not be divided by).
    std::vector<double> row(size);
    if (!svd.GetPseudoInverseRow(2 * a + 1, e, row.data(), false))
        return 0;
    // The windows must read the data as they were, so results collect in a copy; writing into y at
    // once would feed new values into later windows.
    std::vector<double> result(y, y + n);
    for (int i = a; i <= n - a - 1; ++i) {
        // The window from sample i - a, its end held at the last sample.
        double s = 0.0;
        for (int t = 0; t < e; ++t)
            s += row[static_cast<std::size_t>(t)] * y[std::min(i - a + t, n - 1)];
        result[static_cast<std::size_t>(i + a)] = s;
    }
    // Samples 2a + 1 to n - 2a - 2 are replaced, 5 to 14 for a = 2 and n = 20, which leaves out
    // every result whose window was held at the last sample. With 4a + 2 samples or fewer nothing
    // is copied.
    if (n - 2 * a - 1 > 2 * a + 1)
        std::copy(result.begin() + 2 * a + 1, result.begin() + (n - 2 * a - 1), y + 2 * a + 1);
    return 1;
}

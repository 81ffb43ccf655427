/*
 * Treats three spectra A, B and C as the components of a vector at every abscissa point and
 * rotates that vector by two angles. RotateThreeSpectra checks the tiles, loads the sources into
 * interpolation tables, makes three output blocks as copies of A and overwrites their data with
 * the rotated values. Regular files work on the displayed abscissa and each block's active
 * variable; irregular ones use variable indices that all three blocks must share. The input file
 * is only read, and its title plus a time stamp names the result.
 */
#include "calculator/ops/RotateSpectra.h"

#include "dataops/DifferenceList.h"
#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <cmath>
#include <memory>

namespace calculator {

namespace {

constexpr const char* kAngles = "Error: Please enter angles (degrees) in the interval [-360,360] and [-180,180].";

// The last two digits, zero padded: 5 gives "05" and 123 gives "23". The second remainder keeps a
// negative value in 0 to 99.
std::string TwoDigits(int v)
{
    v = ((v % 100) + 100) % 100;
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

// Gives a dash, the month name, then day, year, hour, minute and second in local time without
// separators. The text is empty if the time cannot be converted.
std::string LongTimeStamp(std::time_t when)
{
    static constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                            "May",     "June",     "July",      "August",
                                                            "September", "October", "November", "December"};
    // Zero stands for the current time; another value lets the caller fix the stamp.
    if (when == 0)
        when = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11)
        return {};
    return "-" + std::string(kMonths[static_cast<std::size_t>(local.tm_mon)]) + TwoDigits(local.tm_mday) +
           std::to_string(local.tm_year + 1900) + TwoDigits(local.tm_hour) + TwoDigits(local.tm_min) +
           TwoDigits(local.tm_sec);
}

// Fills `blocks` in tile order as A, B and C, and `triple` with the text that later goes into each
// output block. Only a wrong number of tiles sets a message; a missing block fails silently.
bool ThreeTileBlocks(const CVamasFile& file, const std::vector<int>& tile_blocks,
                     std::array<const CVamasBlock*, 3>& blocks, bool blank_first, std::string& triple,
                     std::string& message)
{
    if (tile_blocks.size() != 3) {
        message = kThreeSpectraMessage;
        return false;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        blocks[k] = file.GetBlock(tile_blocks[k]);
        if (blocks[k] == nullptr)
            return false;
    }
    triple = blocks[0]->GetBlockIdentifier() + "   " + blocks[1]->GetBlockIdentifier() + "   " +
             blocks[2]->GetBlockIdentifier() + qx::Format(blank_first ? "   (vb %d, vb%d and vb%d)" : "   (vb%d, vb%d and vb%d)", tile_blocks[0],
                        tile_blocks[1], tile_blocks[2]);
    return true;
}

// Row by row, the product of a turn by alpha about the third axis and a turn by beta about the
// second, with beta applied first. For alpha 90 and beta 0 the rows are (0, -1, 0), (1, 0, 0) and
// (0, 0, 1), so the outputs are -B, A and C.
std::array<double, 9> RotationMatrix(double alpha_degrees, double beta_degrees)
{
    const double radians = std::atan(1.0) / 45.0;
    const double ca = std::cos(alpha_degrees * radians), sa = std::sin(alpha_degrees * radians);
    const double cb = std::cos(beta_degrees * radians), sb = std::sin(beta_degrees * radians);
    return {ca * cb, -sa, ca * sb,  //
            sa * cb, ca,  sa * sb,  //
            -sb,     0.0, cb};
}

CNewFileResult RotateThreeSpectra(const CVamasFile& file, const std::vector<int>& tile_blocks, double alpha,
                                  double beta, const std::string& title, std::time_t when)
{
    CNewFileResult result;
    const CVamasExp& source_header = file.GetExperiment();
    if (source_header.GetExperimentMode() == kModeMAPSV)
        return result;
    const bool irregular = source_header.GetScanMode() == kScanIrregular;
    std::array<const CVamasBlock*, 3> abc{};
    std::string triple;
    if (!ThreeTileBlocks(file, tile_blocks, abc, !irregular, triple, result.message))
        return result;
    const CVamasBlock* a = abc[0];
    const CVamasBlock* b = abc[1];
    const CVamasBlock* c = abc[2];

    // The irregular form takes both variable indices from B.
    const int abscissa = irregular ? b->GetAbscissaVariableIndex() : -1;
    const int active = irregular ? b->GetActiveVariableIndex() : -1;
    // One pair of indices is used to read all three blocks, so A and C must agree with B.
    if (irregular && (abscissa < 0 || active < 0 || a->GetAbscissaVariableIndex() != abscissa ||
                      c->GetAbscissaVariableIndex() != abscissa || a->GetActiveVariableIndex() != active ||
                      c->GetActiveVariableIndex() != active))
        return result;
    CInterpolate table_a, table_b, table_c;
    if (!dataops::LoadSpectrumTable(*c, irregular, abscissa, active, table_c) ||
        !dataops::LoadSpectrumTable(*b, irregular, abscissa, active, table_b) ||
        !dataops::LoadSpectrumTable(*a, irregular, abscissa, active, table_a))
        return result;
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(alpha >= -360.0 && alpha <= 360.0 && beta >= -180.0 && beta <= 180.0)) {
        result.message = kAngles;
        return result;
    }
    const std::array<double, 9> r = RotationMatrix(alpha, beta);

    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = source_header;
    out->CopyFileInfo(&file);
    out->GetExperiment().SetExperimentalVariable("Angle", kUnitsDegree);
    if (!out->SetNumberOfBlocks(3))
        return result;
    const CVamasExp& header = out->GetExperiment();
    std::array<double*, 3> y{};
    std::array<int, 3> n{};
    bool readable = true;
    for (int k = 0; k < 3; ++k) {
        CVamasBlock* block = out->GetBlock(k);
        try {
            // All three outputs start from A, which gives them its abscissa and length; B and C
            // enter only through their tables.
            block->CopyFrom(*a, header, k, 0, 0, 0);
        } catch (const CVamasException&) {
            return result;
        }
        const int variable = irregular ? active : block->GetActiveVariableIndex();
        readable = readable && block->GetOrdinateArray(variable, n[k], y[k]) && y[k] != nullptr;
    }

    // The abscissa of the points: A's displayed abscissa, or its variable.
    std::vector<double> x;
    if (irregular) {
        const double* ax = nullptr;
        int anx = 0;
        if (!a->GetOrdinateArray(abscissa, anx, ax) || ax == nullptr)
            return result;
        // The values of x come from A, so each output's abscissa and data must be exactly as long
        // before points are written by index.
        for (int k = 0; k < 3; ++k) {
            double* bx = nullptr;
            int nbx = 0;
            if (!out->GetBlock(k)->GetOrdinateArray(abscissa, nbx, bx) || bx == nullptr)
                return result;
            readable = readable && nbx == anx && n[k] == anx;
        }
        x.assign(ax, ax + anx);
    } else if (readable) {
        double s = 0.0, h = 0.0;
        int count = 0;
        // The abscissa must cover every data point; x then gets n[0] entries, start + j * step.
        readable = out->GetBlock(0)->GetAbscissa(s, h, count, 0) && count >= n[0];
        for (int j = 0; readable && j < n[0]; ++j)
            x.push_back(s + j * h);
    }
    // Equal lengths keep y[k][j] within each array, as x has that length too.
    if (readable && n[1] == n[0] && n[2] == n[0]) {
        for (std::size_t j = 0; j < x.size(); ++j) {
            // The inputs come from the tables, so overwriting the outputs cannot disturb them.
            // With alpha 90, beta 0 and values 10, 4 and 7, the three blocks receive -4, 10 and 7.
            const double va = table_a.InterpolateClamped(x[j]);
            const double vb = table_b.InterpolateClamped(x[j]);
            const double vc = table_c.InterpolateClamped(x[j]);
            for (int k = 0; k < 3; ++k)
                y[k][j] = r[3 * k] * va + r[3 * k + 1] * vb + r[3 * k + 2] * vc;
        }
    }
    // The first block records alpha as its "Angle" and the other two record beta.
    for (int k = 0; k < 3; ++k) {
        CVamasBlock* block = out->GetBlock(k);
        block->SetExperimentalVariableValue(k == 0 ? alpha : beta);
        block->AddCommentLine(triple);
    }

    out->BuildSpectralRegionList();
    std::string name = dataops::CutExtension(title) + LongTimeStamp(when);
    if (irregular)
        name += "_interpolated.vms";
    else if (!qx::Contains(name, "_rotate.vms"))
        name += "_rotate.vms";
    result.Take(std::move(out), name, name);
    return result;
}

}  // namespace calculator

/*
 * Composes tab-separated text of one block for pasting into a spreadsheet. One function lists the
 * measured points with the model beside them; the other evaluates the model alone on an even
 * energy grid. Both take the head, the component titles and the sum titles from shared helpers and
 * compute the model through ModelAt. Model cells are rates with the background added. Title and
 * value loops must visit components and group slots in the same order, since nothing else ties a
 * value to its title.
 */
#include "exports/SpectrumClipboardText.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kSlots = 17;

// The time starts as 1, and values below 1e-200 are replaced by 1, so callers can divide by the
// result and then simply keep the counts.
double DwellTime(const CVamasBlock& block)
{
    double time = 1.0;
    block.GetTotalDwellTime(time);
    return time < 1e-200 ? 1.0 : time;
}

// Besides appending the head, this hands the energy and the time back for the rows. The last line
// is left open, because the model text continues it with the step size and the number of steps.
void AppendHead(std::string& text, const CVamasFile& file, const CVamasBlock& block, double& energy, double& time)
{
    energy = 0.0;
    block.GetSourceEnergy(energy);
    time = DwellTime(block);
    text += file.GetFileName();
    text += "\r\n";
    text += block.GetBlockIdentifier();
    text += "\r\n";
    qx::AppendFormat(text, "\tCharacteristic Energy eV\t%lg\tAcquisition Time s\t%lg", energy, time);
}

void AppendComponentTitles(std::string& text, const CVamasBlock& block)
{
    const std::string& id = block.GetBlockIdentifier();
    // The running number keeps components of equal name apart: the first component "C 1s" of block
    // "Survey" gets "C 1s_1_Survey".
    for (int k = 0; k < block.GetNumberOfComponents(); ++k)
        qx::AppendFormat(text, "\t%s_%d_%s", block.GetComponent(k)->GetName().c_str(), k + 1, id.c_str());
}

// The occupied component-group slots: slot 0 for no Comp Index, 1..16 for 0..15.
std::array<bool, kSlots> OccupiedSlots(const CVamasBlock& block)
{
    std::array<bool, kSlots> occupied{};
    for (int k = 0; k < block.GetNumberOfComponents(); ++k) {
        const int slot = block.GetComponent(k)->GetCompIndex() + 1;
        if (slot >= 0 && slot < kSlots)
            occupied[static_cast<std::size_t>(slot)] = true;
    }
    return occupied;
}

// Returns how many titles were added, and callers write sum cells only if that is above 0. The
// printed number is the slot minus 1, so components without a Comp Index appear under
// Comp_Sum[-1].
int AppendSumTitles(std::string& text, const CVamasBlock& block, const std::array<bool, kSlots>& occupied)
{
    int titles = 0;
    for (int s = 0; s < kSlots; ++s) {
        if (!occupied[static_cast<std::size_t>(s)])
            continue;
        qx::AppendFormat(text, "\tComp_Sum[%d]_%s", s - 1, block.GetBlockIdentifier().c_str());
        ++titles;
    }
    return titles;
}

// The components at x: their values, the total S and the per-slot sums G.
struct ModelAt {
    std::vector<double> peaks;
    std::array<double, kSlots> groups{};
    double total = 0.0;

    void Evaluate(const CVamasBlock& block, double x, bool comps_for_background)
    {
        const int count = block.GetNumberOfComponents();
        // The vector keeps its storage from point to point, so one ModelAt should serve a whole
        // loop. The sums must be cleared each time, since they are added to below.
        peaks.resize(static_cast<std::size_t>(count));
        groups.fill(0.0);
        total = 0.0;
        for (int k = 0; k < count; ++k) {
            const CComponent* component = block.GetComponent(k);
            const double value = component->GetPeakValue(x);
            peaks[static_cast<std::size_t>(k)] = value;
            total += value;
            const int slot = component->GetCompIndex() + 1;
            if (slot >= 0 && slot < kSlots)
                groups[static_cast<std::size_t>(slot)] += value;
        }
        // Components without a Comp Index then act as part of the background of every other group:
        // with 10 in slot 0 and 5 in slot 1, slot 1 becomes 15. Slot 0 and the total stay as they
        // are.
        if (comps_for_background)
            for (int s = 1; s < kSlots; ++s)
                groups[static_cast<std::size_t>(s)] += groups[0];
    }
};

void AppendCell(std::string& text, double value)
{
    text += '\t';
    qx::AppendG(text, value);
}

}  // namespace

CSpectrumClipboardText::Result CSpectrumClipboardText::AppendSpectrumTabText(CVamasFile& file, int block_index,
                                                                             const TileOptions& options,
                                                                             std::string& text)
{
    const CVamasBlock* block = file.GetBlock(block_index);
    if (block == nullptr)
        return Result::Failed;
    const double* y = nullptr;
    int n = 0;
    double* abscissa = nullptr;
    int nx = 0;
    // Returned before `text` is touched, so the caller's text is unchanged.
    if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y) ||
        !file.GetBlockAbscissaValues(block_index, nx, abscissa))
        return Result::NothingAppended;
    if (y == nullptr || abscissa == nullptr || n != nx)
        return Result::Failed;
    // The message replaces whatever `text` held before, unlike the rest of the function, which
    // appends.
    if (n > kMaxPoints) {
        text = kTooManyPoints;
        return Result::Refused;
    }
    const std::vector<double> x(abscissa, abscissa + nx);
    double energy = 0.0;
    double time = 1.0;
    AppendHead(text, file, *block, energy, time);
    text += "\r\n";
    const std::string& id = block->GetBlockIdentifier();
    text += "KE_" + id + "\tBE_" + id + "\tCPS_" + id;
    AppendComponentTitles(text, *block);
    const int components = block->GetNumberOfComponents();
    const int regions = block->GetNumberOfRegions();
    int nb = 0;
    const double* b = nullptr;
    const bool background = block->GetBackgroundArray(nb, b) && b != nullptr;
    if (background) {
        text += "\tBackground_" + id;
        // By now the head and part of the title line have been appended, so after this failure
        // `text` holds an unfinished table.
        if (nb != n)
            return Result::Failed;
    }
    if (components > 0)
        text += "\tEnvelope_" + id;
    if (background && regions >= 1)
        text += "\tNormalised_Residual_" + id + "\tResidual_" + id;
    const std::array<bool, kSlots> occupied = OccupiedSlots(*block);
    const int sums = options.combine_components ? AppendSumTitles(text, *block, occupied) : 0;

    ModelAt model;
    for (int i = 0; i < n; ++i) {
        // Each row begins with its line break, so the text ends without one. Energies get ten
        // significant digits so that finely spaced points remain distinct.
        qx::AppendFormat(text, "\r\n%.10lg\t%.10lg\t%lg", x[static_cast<std::size_t>(i)],
                         energy - x[static_cast<std::size_t>(i)], y[i] / time);
        if (!background)
            continue;
        model.Evaluate(*block, x[static_cast<std::size_t>(i)], options.use_comps_for_background);
        const double bt = b[i] / time;
        for (double peak : model.peaks)
            AppendCell(text, peak + bt);
        AppendCell(text, bt);
        if (components > 0)
            AppendCell(text, model.total + bt);
        if (regions >= 1) {
            // The residual is model plus background minus data, in counts. With a total of 40, a
            // time of 2, a background of 30 and 100 counts measured it is 80 + 30 - 100 = 10, and
            // divided by the square root of 100 the normalised value is 1.
            const double r = model.total * time + b[i] - y[i];
            // Where the data coincide with the background both residuals are written as 0. The
            // further test on y keeps the division below away from zero.
            const bool differs = std::fabs(y[i] - b[i]) > 1e-200;
            AppendCell(text, std::fabs(y[i]) > 1e-200 && differs ? r / std::sqrt(std::fabs(y[i])) : 0.0);
            AppendCell(text, differs ? r : 0.0);
        }
        if (sums > 0)
            for (int s = 0; s < kSlots; ++s)
                if (occupied[static_cast<std::size_t>(s)])
                    AppendCell(text, model.groups[static_cast<std::size_t>(s)] + bt);
    }
    return Result::Appended;
}

bool CSpectrumClipboardText::BuildPeakModelTabText(CVamasFile& file, int block_index, const TileOptions& options,
                                                   double step, std::string& text)
{
    // Written as a negation so that NaN is refused along with steps that are too small.
    if (!(step >= 0.001))
        return false;
    const CVamasBlock* block = file.GetBlock(block_index);
    // No block, or no abscissa for it, is not treated as an error: the result is true and `text`
    // stays as it was.
    if (block == nullptr)
        return true;
    double* abscissa = nullptr;
    int n = 0;
    if (!file.GetBlockAbscissaValues(block_index, n, abscissa))
        return true;
    if (abscissa == nullptr || n < 2)
        return false;
    const std::vector<double> x(abscissa, abscissa + n);
    // The abscissa may run in either direction; the grid always starts at the lower end.
    const double lo = std::min(x.front(), x.back());
    const double hi = std::max(x.front(), x.back());
    // The grid count, clamped in floating point before it becomes an integer.
    const double steps = std::fabs(hi - lo) / step;
    int count = 0;
    // NaN fails the comparison and so takes the limiting branch, never the conversion to int. In
    // that branch the step is widened by dividing by one less than the count, which puts the last
    // point at the upper end.
    if (!(steps < kMaxGridPoints + 1.0)) {
        count = kMaxGridPoints;
        step = std::fabs(hi - lo) / (kMaxGridPoints - 1);
    } else {
        // The quotient is cut to a whole number: a range of 10 at step 0.5 gives 20 points, from
        // lo to lo + 9.5.
        count = static_cast<int>(steps);
    }
    double energy = 0.0;
    double time = 1.0;
    AppendHead(text, file, *block, energy, time);
    qx::AppendFormat(text, "\tStep Size eV\t%lg\tNo Steps\t%d\r\n", step, count);
    const std::string& id = block->GetBlockIdentifier();
    text += "KE_" + id + "\tBE_" + id;
    AppendComponentTitles(text, *block);
    int nb = 0;
    const double* b = nullptr;
    // The model text cannot do without a background. A false from here on leaves the lines already
    // appended in `text`.
    if (!block->GetBackgroundArray(nb, b) || b == nullptr)
        return false;
    const int components = block->GetNumberOfComponents();
    text += "\tBackground_" + id;
    if (components > 0)
        text += "\tEnvelope_" + id;
    const std::array<bool, kSlots> occupied = OccupiedSlots(*block);
    const int sums = options.combine_components ? AppendSumTitles(text, *block, occupied) : 0;
    // Must precede the loading below, which is told that both arrays hold n values.
    if (nb != n)
        return false;
    CInterpolate background;
    if (!background.LoadIrregular(x.data(), n, b, 0.0))
        return false;

    ModelAt model;
    for (int m = 0; m < count; ++m) {
        const double X = lo + step * m;
        // The background is interpolated in counts and then divided by the time, so that it can be
        // added to the peak rates.
        const double bt = background.InterpolateClamped(X) / time;
        qx::AppendFormat(text, "\r\n%.10lg\t%.10lg", X, energy - X);
        model.Evaluate(*block, X, options.use_comps_for_background);
        for (double peak : model.peaks)
            AppendCell(text, peak + bt);
        AppendCell(text, bt);
        if (components > 0)
            AppendCell(text, model.total + bt);
        // Slots are visited in the same order as for the titles, with the same `occupied` flags,
        // which keeps each sum under its own heading.
        if (sums > 0)
            for (int s = 0; s < kSlots; ++s)
                if (occupied[static_cast<std::size_t>(s)])
                    AppendCell(text, model.groups[static_cast<std::size_t>(s)] + bt);
    }
    return true;
}

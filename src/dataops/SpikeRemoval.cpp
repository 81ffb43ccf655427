/*
 * Replaces the data inside quantification regions by the background, and takes X-ray or helium
 * satellites off a spectrum. Both work in place on the block's arrays and give up when the block
 * has no background. The spike calls share one routine that checks the arrays against each other,
 * then copies background into each region. Satellite removal picks a table by source energy,
 * subtracts the background from the unprocessed data, removes shifted and scaled copies of the
 * estimated main signal in three rounds and adds the background back. Only the call for all
 * variables computes the background itself.
 */
#include "dataops/SpikeRemoval.h"

#include "quant/blocks/BlockBackgrounds.h"
#include "settings/ImportSettings.h"
#include "platform/StringUtil.h"
#include "numerics/SGConv.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace dataops {

namespace {

// Copies `g` over `y` inside each region that yields a channel range. The range is clamped before
// use: -2 to 12 with a `last_limit` of 10 becomes 0 to 9. Overlapping regions do no harm, as `g`
// is not changed and they write the same values.
void Bridge(CVamasBlock& block, double* y, const double* g, int n, int last_limit, bool irregular,
            const double* x, double shift, double start, double step)
{
    for (int r = 0; r < block.GetNumberOfRegions(); ++r) {
        const CQuantRegion* region = block.GetRegion(r);
        int first = -1, last = -1;
        const bool valid = irregular ? region->GetChannelRangeFromAbscissa(x, shift, n, first, last)
                                     : region->GetChannelRange(n, start, step, first, last);
        if (!valid)
            continue;
        first = std::max(first, 0);
        last = std::min(last, last_limit - 1);
        for (int j = first; j <= last; ++j)
            y[j] = g[j];
    }
}

// Every length and null check on `y`, `g` and the abscissa comes before the first write, so an
// early return leaves the data as they were. The unprocessed copy has to be saved before that
// write, or it would hold bridged data.
void Spikes(CVamasBlock& block, bool processed_only, bool irregular)
{
    block.SaveOriginalData();
    const int active = block.GetActiveVariableIndex();
    double* y = nullptr;
    const double* g = nullptr;
    int n = 0, ng = 0;
    if (!block.GetOrdinateArray(active, n, y) || y == nullptr || !block.GetBackgroundArray(ng, g) || g == nullptr)
        return;
    double start = 0.0, step = 0.0;
    const double* x = nullptr;
    int limit = n;
    if (irregular) {
        int nx = 0;
        if (!block.GetAbscissaVariable(nx, x) || x == nullptr || nx <= 1)
            return;
        // The limit covers both `y` and `g`, so neither is indexed past its end. `n` then shrinks
        // to the points that have an abscissa value, because `x` is handed to the region search
        // with that count.
        limit = std::min(n, ng);
        n = std::min(n, nx);
    } else {
        // On a regular abscissa nothing is trimmed: its point count and the background length must
        // both equal the data length.
        int count = 0;
        if (!block.GetAbscissa(start, step, count, 0) || count != n || ng != n)
            return;
    }
    const double shift = block.GetCalibrationShift();
    Bridge(block, y, g, n, limit, irregular, x, shift, start, step);
    if (processed_only)
        return;
    double* u = nullptr;
    int nu = 0;
    if (block.GetOriginalOrdinateArray(active, nu, u) && u != nullptr && nu == n)
        Bridge(block, u, g, n, limit, irregular, x, shift, start, step);
}

// "( %lg , %lg " from the first "(" of `text`.
bool ReadHeliumPair(const std::string& text, double& p1, double& p2)
{
    const std::size_t open = text.find('(');
    double a = 0.0, b = 0.0;
    // Both numbers must be read before `p1` and `p2` are written, so a failed read leaves the
    // caller's values alone.
    if (open == std::string::npos || qx::Scan(text.c_str() + open, "( %lg , %lg ", &a, &b) != 2)
        return false;
    p1 = a;
    p2 = b;
    return true;
}

}  // namespace

bool ParseValuePairs(const std::string& text, std::vector<double>& a, std::vector<double>& b)
{
    a.clear();
    b.clear();
    const size_t open = text.find('(');
    if (open == std::string::npos || open == 0)
        return false;
    const size_t close = text.find(')', open + 1);
    if (close == std::string::npos || close == open + 1)
        return false;
    // Up to 100 comma-separated numbers, offsets and intensities in turn.
    std::string_view rest(text.data() + open + 1, close - open - 1);
    int turn = 0;
    for (int piece = 0; piece < 100; ++piece) {
        const size_t comma = rest.find(',');
        double value = 0.0;
        // A piece that does not parse is dropped without advancing `turn`, so the next number
        // takes its place. "Al (9.8, 6.4, 11.8, 3.2)" puts 9.8 and 11.8 into `b`, 6.4 and 3.2 into
        // `a`.
        if (qx::ParseDoublePrefix(std::string(rest.substr(0, comma)), value))
            (turn++ % 2 == 0 ? b : a).push_back(value);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (a.size() == b.size())
        return true;
    a.clear();
    b.clear();
    return false;
}

void RemoveSpikes(CVamasBlock& block, bool processed_only)
{
    Spikes(block, processed_only, false);
}

void RemoveSpikesIrregular(CVamasBlock& block, bool processed_only)
{
    Spikes(block, processed_only, true);
}

// Tests the energy against narrow windows: 1485.0 lies within 2 of 1486.6 and selects Al, while
// 1480 matches nothing and returns false with an empty table. For the helium lines `passes` stays
// 0, so the estimate is not smoothed.
bool SatelliteTableFor(double e, bool k_beta, const std::string& al_setting, const std::string& mg_setting,
                       const std::string& ups_setting, const std::string& block_source_label,
                       CSatelliteTable& table)
{
    table = CSatelliteTable{};
    const bool al = std::fabs(e - 1486.6) < 2.0;
    const bool mg = !al && std::fabs(e - 1253.6) < 2.0;
    if (al || mg) {
        table.passes = al ? 5 : 4;
        const std::string& setting = al ? al_setting : mg_setting;
        // The setting's pairs (offset, intensity in percent) replace the
        // built-in table, also when they are none.
        std::vector<double> percent;
        // The first number of each pair lands in `offsets`, the second in `percent`. A table from
        // the settings returns here, so `k_beta` adds nothing to it, but the smoothing passes
        // chosen above still apply.
        if (ParseValuePairs(setting, percent, table.offsets)) {
            for (double p : percent)
                table.intensities.push_back(p / 100.0);
            return true;
        }
        if (al) {
            table.offsets = {5.6, 9.6, 11.5, 19.8, 23.4};
            table.intensities = {0.01, 0.078, 0.033, 0.004, 0.004};
            if (k_beta) {
                table.offsets.push_back(70.0);
                table.intensities.push_back(0.02);
            }
        } else {
            table.offsets = {4.5, 8.4, 10.0, 17.3, 20.5};
            table.intensities = {0.01, 0.092, 0.051, 0.008, 0.005};
            if (k_beta) {
                table.offsets.push_back(48.0);
                table.intensities.push_back(0.02);
            }
        }
        // Index 5 is the line that `k_beta` has just appended. Smoothing accumulates in the
        // estimate, so this line sees 5 + 18 = 23 passes for Al and 22 for Mg.
        if (k_beta) {
            table.extra_at = 5;
            table.extra_passes = 18;
        }
        return true;
    }
    if (std::fabs(e - 21.22) < 0.5) {
        // The defaults are percentages, giving 0.02 and 0.005. A pair in the settings replaces
        // them, and one in the block's own label, read last, overrides both.
        double p1 = 2.0, p2 = 0.5, a = 0.0, b = 0.0;
        if (ReadHeliumPair(ups_setting, a, b)) {
            p1 = a;
            p2 = b;
        }
        if (ReadHeliumPair(block_source_label, a, b)) {
            p1 = a;
            p2 = b;
        }
        table.offsets = {1.87, 2.52};
        table.intensities = {p1 / 100.0, p2 / 100.0};
        return true;
    }
    return false;
}

void RemoveSatellites(CVamasBlock& block, bool raw, bool k_beta, int variable)
{
    block.SaveOriginalData();
    if (variable < 0)
        variable = block.GetActiveVariableIndex();
    double* u = nullptr;
    double* y = nullptr;
    const double* g = nullptr;
    int nu = 0, ny = 0, ng = 0, count = 0;
    double start = 0.0, h = 0.0;
    if (!block.GetOriginalOrdinateArray(variable, nu, u) || u == nullptr || !block.GetOrdinateArray(variable, ny, y) ||
        y == nullptr || !block.GetBackgroundArray(ng, g) || g == nullptr || !block.GetAbscissa(start, h, count, 0))
        return;
    const int n = ny;
    if (nu != n || ng != n || count != n || n < 1 || !(std::fabs(h) > 0.0))
        return;
    // The window is odd and spans about one abscissa unit: a step of 0.1 gives t = 10 and w = 11,
    // while a step of 1 gives 1, raised to 5. The cap at 1e6 keeps the cast to int in range for
    // tiny steps.
    const double t = std::floor(std::min(std::fabs(1.0 / h), 1e6));
    int w = 2 * (static_cast<int>(t) / 2) + 1;
    w = std::max(w, 5);

    double energy = 0.0;
    block.GetSourceEnergy(energy);
    const CImportSettings* settings = GetImportSettings();
    std::string label;
    block.GetAnalysisSourceLabel(label);
    CSatelliteTable table;
    if (!SatelliteTableFor(energy, k_beta, settings ? settings->m_al_source_label : std::string(),
                           settings ? settings->m_mg_source_label : std::string(),
                           settings ? settings->m_ups_source_label : std::string(), label, table))
        return;

    const CSGConv window(w);
    std::vector<double> a(static_cast<std::size_t>(n)), b, c;
    for (int j = 0; j < n; ++j)
        a[static_cast<std::size_t>(j)] = u[j] - g[j];
    c = a;
    // Each round predicts the satellites from the last estimate `b` and subtracts them from the
    // measured signal `a`. Without resetting `c` to `a`, the same satellites would be taken off
    // again in every round.
    for (int pass = 0; pass < 3; ++pass) {
        b = c;
        c = a;
        for (int s = 0; s < table.passes; ++s)
            window.Convolve(b.data(), n);
        for (std::size_t s = 0; s < table.offsets.size(); ++s) {
            if (static_cast<int>(s) == table.extra_at) {
                for (int e = 0; e < table.extra_passes; ++e)
                    window.Convolve(b.data(), n);
            }
            const double d = table.offsets[s] / std::fabs(h);
            if (!(d < 1e9))
                continue;
            // An offset of 5.6 at a step of 0.5 gives d = 11.2, k = 12 and f = 0.2. Channel j then
            // loses the intensity times 0.2 of channel j - 12 plus 0.8 of j - 11, which is the
            // estimate interpolated at j - 11.2.
            const long long k = static_cast<long long>(std::floor(d)) + 1;
            const double f = d + 1.0 - static_cast<double>(k);
            if (k <= 0)
                continue;
            // Starting at k + 1 keeps both indices into `b` positive; this line leaves the
            // channels before that untouched. A negative offset gives k <= 0 and was skipped
            // above.
            for (long long j = k + 1; j < n; ++j)
                c[static_cast<std::size_t>(j)] -= table.intensities[s] * (b[static_cast<std::size_t>(j - k)] * f +
                                                                          b[static_cast<std::size_t>(j - k + 1)] * (1.0 - f));
        }
    }
    for (int j = 0; j < n; ++j)
        y[j] = c[static_cast<std::size_t>(j)] + g[j];
    if (raw && block.GetOriginalOrdinateArray(variable, nu, u) && u != nullptr && nu == n)
        std::copy(y, y + n, u);
}

// Returns 1 in every case, also when RemoveSatellites found a variable unsuitable and left it as
// it was.
int SubtractSatellitesAll(CVamasBlock& block, bool raw, bool k_beta)
{
    block.SaveOriginalData();
    const int transmission = block.GetTransmissionVariableIndex();
    const int abscissa = block.HasAbscissaVariable() ? block.GetAbscissaVariableIndex() : -1;
    for (int i = 0; i < block.GetNumberOfCorrespondingVariables(); ++i) {
        if (i == transmission || i == abscissa)
            continue;
        CalculateBackground(block);
        RemoveSatellites(block, raw, k_beta, i);
    }
    return 1;
}

}  // namespace dataops

// Monte Carlo error analysis of a block's components and regions: noisy
// replicas of a reference, refitted on private copies of the block, with
// the results of every replica in one table and, when enough replicas
// finished, the covariance matrix of the fitted parameters.
#include "processing/Processing.h"

#include "processing/BlockPropagation.h"
#include "quant/blocks/BlockConcentrations.h"
#include "settings/QuantSettings.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

// What one analysis carries from BeginMonteCarlo through the replicas to EndMonteCarlo. The blocks
// are copies, so refitting replicas leaves the analysed block alone.
struct CProcessing::MonteCarloRun {
    bool regions = false;     // the analysis of regions, else of components
    // Stays 0 in an analysis of regions, so the region cells then start at column 0 of a row.
    int components = 0;       // C
    int region_count = 0;     // R
    bool envelope_noise = false;
    int statistic_type = 0;
    CVamasBlock work;         // P: refitted on every replica
    CVamasBlock reference;    // Q: the reference fit (components) or the smoothed data (regions)
    std::vector<double> model;  // the noiseless values every replica starts from
};

bool CProcessing::BeginMonteCarloComponents(const CVamasFile* file, const CVamasBlock* block)
{
    return BeginMonteCarlo(file, block, false);
}

bool CProcessing::BeginMonteCarloRegions(const CVamasFile* file, const CVamasBlock* block)
{
    return BeginMonteCarlo(file, block, true);
}

// Earlier results are cleared before the arguments are checked, so a failed start leaves an empty
// table. The run is stored at the very end, which keeps MonteCarloReplica from working on a
// half-built one.
bool CProcessing::BeginMonteCarlo(const CVamasFile* file, const CVamasBlock* block, bool regions)
{
    m_mc_run.reset();
    m_mc_table.clear();
    m_mc_rows = m_mc_columns = m_mc_filled = 0;
    m_mc_deviations.clear();
    m_mc_deviation_count = 0;
    if (file == nullptr || block == nullptr)
        return false;
    const int c = block->GetNumberOfComponents();
    // Three parameters per component must stay below 300, so 99 components pass and 100 do not.
    if (!regions && (c < 1 || 3 * c >= 300))
        return false;
    // A block of fewer than 2 points (none at all cannot even be copied)
    // gives no model to draw replicas from.
    {
        const double* values = nullptr;
        int n = 0;
        if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), n, values) || values == nullptr || n < 2)
            return false;
    }

    auto run = std::make_shared<MonteCarloRun>();
    run->regions = regions;
    run->components = regions ? 0 : c;
    run->region_count = std::max(block->GetNumberOfRegions(), 0);
    run->statistic_type = block->GetFitStatisticType();
    const CVamasExp& header = file->GetExperiment();
    // The source is only read: propagation takes no processing from itself.
    auto* source = const_cast<CVamasBlock*>(block);
    CVamasBlock& p = run->work;
    CVamasBlock& q = run->reference;
    p.CopyFrom(*block, header, 0, 0, 1, 0);
    if (regions) {
        PropagateFrom(p, source, {.processing = true, .regions = true, .fit = true, .iterate = true, .prefit = true},
                      &m_libraries);
        // The reference is copied before the replicas start, because each of them overwrites the
        // values in the work block.
        q.CopyFrom(p, header, 0, 0, 1, 0);
        PropagateFrom(q, &p, {.processing = true, .regions = true, .fit = true, .iterate = true, .prefit = true},
                      &m_libraries);
        // The smoothed data serve as the noiseless model, so the scatter of the measurement is
        // reduced before new noise is drawn on top.
        SmoothSavitzkyGolay(&q, 2, 5, 1);
        // The block is its own source here: the regions are fitted again, now to the smoothed
        // values. The processing option is left out, unlike in the calls above.
        PropagateFrom(q, &q, {.regions = true, .fit = true, .iterate = true, .prefit = true}, &m_libraries);
        const double* values = nullptr;
        int n = 0;
        if (!q.GetOrdinateArray(p.GetActiveVariableIndex(), n, values) || n < 2)
            return false;
        run->model.assign(values, values + n);
    } else {
        PropagateFrom(p, source, {.processing = true, .regions = true, .components = true, .fit = true}, &m_libraries);
        // Must come before the envelope replaces the data in `p`, so that the reference keeps the
        // fit to the measured values.
        q.CopyFrom(p, header, 0, 0, 1, 0);
        PropagateFrom(q, &p, {.processing = true, .regions = true, .components = true, .fit = true}, &m_libraries);
        if (header.GetScanMode() == 1)
            ReplaceByEnvelopeIrregular(&p);
        else
            ReplaceByEnvelope(&p);
        run->envelope_noise = block->FindMonteCarloEnvelopeVariable() > 0;
    }
    const double* values = nullptr;
    int n = 0;
    if (!p.GetOrdinateArray(p.GetActiveVariableIndex(), n, values) || n < 2)
        return false;
    // In an analysis of components the model is the fitted envelope now held by the work block.
    if (!regions)
        run->model.assign(values, values + n);
    // The model is copied over the work block's values for every replica, so both must have the
    // same length.
    if (static_cast<int>(run->model.size()) != n)
        return false;

    // A row holds area, position and width per component, then the same per region, then three
    // totals. Two components and one region give 12 columns: 0 to 5, 6 to 8, and 9 to 11 for the
    // area ratio and two fit statistics.
    m_mc_columns = 3 * run->components + 3 * run->region_count + 3;
    // A negative replica count becomes 0 rows; MonteCarloReplica then returns false at once.
    m_mc_rows = std::max(m_mc_replicas, 0);
    m_mc_table.assign(static_cast<std::size_t>(m_mc_rows) * static_cast<std::size_t>(m_mc_columns), 0.0);
    m_mc_run = std::move(run);
    return true;
}

// Produces one row of the table. False means that no run is open, the table is full or the lengths
// disagree, and this is what ends the callers' loops.
bool CProcessing::MonteCarloReplica()
{
    if (!m_mc_run || m_mc_filled >= m_mc_rows)
        return false;
    MonteCarloRun& run = *m_mc_run;
    double* values = nullptr;
    int n = 0;
    if (!run.work.GetOrdinateArray(run.work.GetActiveVariableIndex(), n, values) ||
        n != static_cast<int>(run.model.size()))
        return false;
    // Every replica starts again from the noiseless model; without this the noise of earlier
    // replicas would pile up.
    std::copy(run.model.begin(), run.model.end(), values);
    double* row = m_mc_table.data() + static_cast<std::size_t>(m_mc_filled) * static_cast<std::size_t>(m_mc_columns);
    if (run.regions)
        RegionReplica(run, row);
    else
        ComponentReplica(run, row);
    // Counted after the row is written, so the first m_mc_filled rows are complete whenever a
    // caller stops.
    ++m_mc_filled;
    return true;
}

namespace {

// For type 1 the root is reported, so 4 becomes 2; fabs keeps a negative value from giving NaN.
double Statistic(const CVamasBlock& block, int type)
{
    const double chi = block.GetFitChiSquare();
    return type == 1 ? std::sqrt(std::fabs(chi)) : chi;
}

}  // namespace

// Draws noise and propagates twice from the reference, first without and then with the components.
// The statistic after the first pass goes to the second last column, the one after the second pass
// to the last.
void CProcessing::ComponentReplica(MonteCarloRun& run, double* row)
{
    CVamasBlock& p = run.work;
    CVamasBlock& q = run.reference;
    if (run.envelope_noise)
        AddNoiseToEnvelope(&p);
    else
        AddPoissonNoise(&p);
    const int columns = m_mc_columns;
    row[columns - 2] = 0.0;
    PropagateFrom(p, &q, {.regions = true, .fit = true}, &m_libraries);
    CalculateComponentConcentrations(p);
    row[columns - 2] = Statistic(p, run.statistic_type);
    PropagateFrom(p, &q, {.regions = true, .components = true, .fit = true}, &m_libraries);
    double sum = 0.0, reference_sum = 0.0;
    for (int c = 0; c < run.components; ++c) {
        const CComponent* a = p.GetComponent(c);
        const CComponent* b = q.GetComponent(c);
        // A component missing on either side keeps the zeros the table was created with, and
        // neither sum counts it.
        if (a == nullptr || b == nullptr)
            continue;
        row[3 * c] = a->GetArea();
        row[3 * c + 1] = a->GetPosition();
        row[3 * c + 2] = a->GetFwhm();
        sum += a->GetArea();
        reference_sum += b->GetArea();
    }
    for (int r = 0; r < run.region_count; ++r) {
        const CQuantRegion* a = p.GetRegion(r);
        if (a == nullptr || q.GetRegion(r) == nullptr)
            continue;
        double* cell = row + 3 * (run.components + r);
        cell[0] = a->GetArea();
        cell[1] = a->GetPosition();
        cell[2] = a->GetFwhm();
    }
    row[columns - 1] = Statistic(p, run.statistic_type);
    // Total component area relative to the reference: 1050 against 1000 gives 1.05.
    row[columns - 3] = reference_sum > 1e-200 ? sum / reference_sum : 0.0;
}

// Refits the regions on a noisy copy of the model and stores their results. The three closing
// columns hold no statistics in this kind of run and are set to 0.
void CProcessing::RegionReplica(MonteCarloRun& run, double* row)
{
    CVamasBlock& p = run.work;
    CVamasBlock& q = run.reference;
    AddPoissonNoise(&p);
    const int columns = m_mc_columns;
    row[columns - 2] = 0.0;
    PropagateFrom(p, &q, {.regions = true, .fit = true, .iterate = true, .prefit = true}, &m_libraries);
    for (int r = 0; r < run.region_count; ++r) {
        const CQuantRegion* a = p.GetRegion(r);
        const CQuantRegion* b = q.GetRegion(r);
        if (a == nullptr || b == nullptr)
            continue;
        double* cell = row + 3 * r;
        // The reference only decides whether a result counts: the cell holds the replica's own
        // area, not a ratio, and 1.0 where the reference area is practically zero. Position and
        // width follow the same rule.
        cell[0] = std::fabs(b->GetArea()) > 1e-200 ? a->GetArea() : 1.0;
        cell[1] = std::fabs(b->GetPosition()) > 1e-200 ? a->GetPosition() : 1.0;
        cell[2] = std::fabs(b->GetFwhm()) > 1e-200 ? a->GetFwhm() : 1.0;
    }
    row[columns - 1] = 0.0;
    row[columns - 3] = 0.0;
}

// Turns the finished rows into errors or a covariance matrix and releases the run, while the table
// stays for GetMonteCarloTable. `block` may be null; region errors are then not written. A second
// call does nothing.
void CProcessing::EndMonteCarlo(CVamasBlock* block)
{
    if (!m_mc_run)
        return;
    const MonteCarloRun& run = *m_mc_run;
    const int n = m_mc_filled;
    const int columns = m_mc_columns;
    auto at = [this, columns](int row, int column) -> double& {
        return m_mc_table[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                          static_cast<std::size_t>(column)];
    };
    // Divides by the number of finished replicas, so both callers first make sure there are some.
    auto means = [&](int count) {
        std::vector<double> m(static_cast<std::size_t>(count), 0.0);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < count; ++k)
                m[static_cast<std::size_t>(k)] += at(i, k);
        for (double& v : m)
            v /= n;
        return m;
    };
    auto covariance = [&](int dimension, const std::vector<double>& m, double divisor) {
        m_mc_deviations.assign(static_cast<std::size_t>(dimension) * static_cast<std::size_t>(dimension), 0.0);
        m_mc_deviation_count = dimension;
        for (int a = 0; a < dimension; ++a) {
            // The matrix is symmetric, so one triangle is summed and each value is stored twice.
            for (int b = a; b < dimension; ++b) {
                double s = 0.0;
                for (int i = 0; i < n; ++i)
                    s += (at(i, a) - m[static_cast<std::size_t>(a)]) * (at(i, b) - m[static_cast<std::size_t>(b)]);
                const double v = s / divisor;
                m_mc_deviations[static_cast<std::size_t>(a) * dimension + b] = v;
                m_mc_deviations[static_cast<std::size_t>(b) * dimension + a] = v;
            }
        }
    };

    if (run.regions) {
        const int dimension = 3 * run.region_count;
        if (n >= 2 && block != nullptr) {
            const std::vector<double> m = means(dimension);
            for (int r = 0; r < run.region_count; ++r) {
                double sd[3] = {0.0, 0.0, 0.0};
                for (int k = 0; k < 3; ++k) {
                    double s = 0.0;
                    for (int i = 0; i < n; ++i) {
                        const double d = at(i, 3 * r + k) - m[static_cast<std::size_t>(3 * r + k)];
                        s += d * d;
                    }
                    // Sample standard deviation: areas of 9, 10 and 11 give a sum of squares of 2
                    // and, divided by 2, an error of 1.
                    sd[k] = std::sqrt(s / (n - 1));
                }
                if (CQuantRegion* region = block->GetRegion(r))
                    region->SetParameterErrors(sd[0], sd[1], sd[2]);
            }
            const CQuantSettings* settings = GetQuantSettings();
            // The matrix is built on request of the settings and needs 50 replicas more than there
            // are regions, so two regions ask for 52.
            if (settings != nullptr && settings->m_region_page_display_tables && run.region_count > 0 &&
                n - run.region_count >= 50 && m_mc_deviation_count == 0)
                covariance(dimension, m, n - 1.0);
        }
    } else if (run.components >= 1 && n - run.components >= 50 && n > 3 * run.components) {
        // The covariance divides by n - 3C, so it needs more replicas than parameters.
        const int dimension = 3 * run.components;
        // Both conditions of this branch matter: 30 components need 80 replicas by the first, but
        // 91 by the second, which keeps the divisor positive.
        const std::vector<double> m = means(dimension);
        covariance(dimension, m, static_cast<double>(n - dimension));
        // Comes after the covariance, which is thereby in the units of the parameters. Component
        // columns with a nonzero mean now average 1, the form AnalyseMonteCarloComponents expects;
        // region columns and totals stay as they were.
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < dimension; ++k)
                if (m[static_cast<std::size_t>(k)] != 0.0)
                    at(i, k) /= m[static_cast<std::size_t>(k)];
    }
    m_mc_run.reset();
}

// Runs a whole analysis. A stop request is looked at after each replica, so the finished ones are
// still evaluated and the result is true.
bool CProcessing::MonteCarloComponents(const CVamasFile* file, const CVamasBlock* block,
                                       const std::function<bool()>& stop, const std::function<void(int)>& progress)
{
    if (!BeginMonteCarloComponents(file, block))
        return false;
    while (MonteCarloReplica()) {
        if (progress)
            progress(m_mc_filled);
        if (stop && stop())
            break;
    }
    // The analysed block is const here, so no block is handed over for errors.
    EndMonteCarlo(nullptr);
    return true;
}

bool CProcessing::MonteCarloRegions(const CVamasFile* file, CVamasBlock* block, const std::function<bool()>& stop,
                                    const std::function<void(int)>& progress)
{
    if (!BeginMonteCarloRegions(file, block))
        return false;
    while (MonteCarloReplica()) {
        if (progress)
            progress(m_mc_filled);
        if (stop && stop())
            break;
    }
    // Region errors are written into the caller's block at this point, also after an early stop.
    EndMonteCarlo(block);
    return true;
}

// Hands out a pointer into the member table, which the next BeginMonteCarlo makes stale. Without a
// table, `completed` and `table` are left untouched.
bool CProcessing::GetMonteCarloTable(int& completed, int& columns, int& rows, const double*& table) const
{
    if (m_mc_table.empty()) {
        columns = rows = 0;
        return false;
    }
    completed = m_mc_filled;
    columns = m_mc_columns;
    rows = m_mc_rows;
    table = m_mc_table.data();
    return true;
}

// The matrix is `dimension` squared values and belongs to this object. Too few replicas leave it
// empty, which is reported as false.
bool CProcessing::GetMonteCarloDeviations(int& dimension, const double*& matrix) const
{
    if (m_mc_deviations.empty()) {
        dimension = 0;
        return false;
    }
    dimension = m_mc_deviation_count;
    matrix = m_mc_deviations.data();
    return true;
}

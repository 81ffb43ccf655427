// Result builders of the Monte Carlo analyses: replica scores in whitened
// principal-component space, the 68.3 % region and spread, and the result
// file of a table of repeated results.
#include "processing/Processing.h"

#include "multivariate/SVDecom.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kResultTiny = 1e-200;

// The threshold of the 68.3 % region: the sorted score at ceil(0.683 N), or -1.
double MonteCarloInsideThreshold(const std::vector<double>& scores)
{
    std::vector<double> sorted(scores);
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const auto l = static_cast<size_t>(std::ceil(0.683 * static_cast<double>(n)));
    return l < n ? sorted[l] : -1.0;
}

// A result block of `points` values with the given variable labels.
bool SetUpMonteCarloResultBlock(CVamasBlock* block, int points, std::initializer_list<const char*> labels)
{
    if (block == nullptr)
        return false;
    block->SetNumberOfCorrespondingVariables(static_cast<int>(labels.size()));
    int v = 0;
    for (const char* label : labels)
        block->SetCorrespondingVariable(v++, label, kUnitsDimensionless);
    block->AllocateOrdinates(points);
    block->SetAbscissaStart(1.0);
    block->SetAbscissaIncrement(1.0);
    block->SetAbscissaLabel("Index");
    block->SetTechnique(1);
    block->SetSignalCollectionTime(1.0);
    block->SetNumberOfScans(1);
    return true;
}

double* ResultVariable(CVamasBlock* block, int index, int points)
{
    int count = 0;
    double* values = nullptr;
    if (block->GetOrdinateArray(index, count, values) == 0 || values == nullptr || count < points)
        return nullptr;
    return values;
}

}  // namespace

bool CProcessing::ComputeMonteCarloScores(CVamasFile* file, const std::vector<int>& blocks,
                                          std::vector<double>& scores)
{
    const int k = static_cast<int>(blocks.size());
    if (k < 1 || k > 2000) {
        scores.clear();
        return false;
    }
    if (file == nullptr)
        return false;
    std::vector<const double*> columns(static_cast<size_t>(k));
    int n = -1;
    for (int c = 0; c < k; ++c) {
        int count = 0;
        double* values = nullptr;
        if (file->GetBlockActiveOrdinate(blocks[static_cast<size_t>(c)], count, values) == 0 || values == nullptr)
            return false;
        if (n >= 0 && count != n)
            return false;
        n = count;
        columns[static_cast<size_t>(c)] = values;
    }
    if (n <= 0)
        return false;
    scores.clear();
    if (k >= n)
        return true;
    CSVDecom svd(n, k);
    double lambda0 = 0.0;
    if (!svd.DecomposeColumns(columns, 0) || !svd.GetEigenvalue(0, lambda0))
        return false;
    std::vector<double> sum(static_cast<size_t>(n), 0.0);
    std::vector<double> v;
    for (int j = 0; j < k; ++j) {
        double lambda = 0.0;
        if (!svd.GetEigenvalue(j, lambda) || !svd.GetSortedRightVector(j, v, false))
            return false;
        const double weight = (lambda0 <= 0.0 || lambda / lambda0 < 1e-4) ? 0.0 : 1.0 / std::sqrt(lambda);
        for (int i = 0; i < n; ++i) {
            double p = 0.0;
            for (int c = 0; c < k; ++c)
                p += columns[static_cast<size_t>(c)][i] * v[static_cast<size_t>(c)];
            p *= weight;
            sum[static_cast<size_t>(i)] += p * p;
        }
    }
    scores.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        scores[static_cast<size_t>(i)] = std::sqrt(sum[static_cast<size_t>(i)]);
    return true;
}

double CProcessing::GetSpreadFor683Percent(const double* values, int count)
{
    if (values == nullptr || count < 20)
        return 0.0;
    double mean = 0.0;
    for (int i = 0; i < count; ++i)
        mean += values[i];
    mean /= count;
    double largest = 0.0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, std::fabs(values[i] - mean));
    if (largest <= kResultTiny)
        return 0.0;
    std::vector<int> bins(1000, 0);
    for (int i = 0; i < count; ++i) {
        const double b = std::clamp(std::floor(std::fabs(values[i] - mean) * 999.0 / largest), 0.0, 999.0);
        ++bins[static_cast<size_t>(b)];
    }
    const auto target = static_cast<long>(0.683 * count);
    long running = 0;
    for (int b = 0; b < 1000; ++b) {
        running += bins[static_cast<size_t>(b)];
        if (running > target)
            return b * largest / 1000.0;
    }
    return largest * 999.0 / 1000.0;
}

bool CProcessing::AnalyseMonteCarloTable(int value_count, const double* table, int params, int quantities, int rows,
                                         const std::vector<std::string>& names, std::unique_ptr<CVamasFile>* out)
{
    if (table == nullptr || params < 2 || rows < 2 || quantities < 0)
        return false;
    const long long width = static_cast<long long>(params) + quantities;
    if (static_cast<long long>(rows) * width > value_count || width > 100000)
        return false;
    const int columns = static_cast<int>(width);
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentMode(4);
    file->GetExperiment().SetScanMode(0);
    if (file->SetNumberOfBlocks(columns + 1) == 0)
        return false;
    const bool named = static_cast<int>(names.size()) == columns;
    std::vector<double*> relative(static_cast<size_t>(columns));
    std::vector<double*> absolute(static_cast<size_t>(columns));
    std::vector<double*> inside(static_cast<size_t>(columns));
    for (int k = 0; k < columns; ++k) {
        CVamasBlock* block = file->GetBlock(k);
        if (!SetUpMonteCarloResultBlock(block, rows, {"Relative Change", "Absolute Change", "Inside 68.3%", "Value"}))
            return false;
        block->SetBlockIdentifier(named ? names[static_cast<size_t>(k)] : qx::Format("Column %d", k));
        block->SetSpeciesLabel("MC");
        block->SetTransitionLabel(k < params ? "Param" : "Quantity");
        block->SetExperimentalVariableValue(k);
        double* rel = ResultVariable(block, 0, rows);
        double* abs = ResultVariable(block, 1, rows);
        double* flags = ResultVariable(block, 2, rows);
        double* value = ResultVariable(block, 3, rows);
        if (rel == nullptr || abs == nullptr || flags == nullptr || value == nullptr)
            return false;
        double mean = 0.0;
        for (int i = 0; i < rows; ++i)
            mean += table[static_cast<size_t>(i) * columns + k];
        mean /= rows;
        double ss = 0.0;
        for (int i = 0; i < rows; ++i) {
            const double d = table[static_cast<size_t>(i) * columns + k] - mean;
            ss += d * d;
        }
        const double s = std::sqrt(ss);
        for (int i = 0; i < rows; ++i) {
            const double x = table[static_cast<size_t>(i) * columns + k];
            value[i] = x;
            abs[i] = x - mean;
            rel[i] = s > kResultTiny ? (x - mean) / s : x - mean;
            flags[i] = 0.0;
        }
        relative[static_cast<size_t>(k)] = rel;
        absolute[static_cast<size_t>(k)] = abs;
        inside[static_cast<size_t>(k)] = flags;
    }
    CVamasBlock* score_block = file->GetBlock(columns);
    if (score_block == nullptr)
        return false;
    score_block->SetBlockIdentifier(" Scores");
    score_block->SetSpeciesLabel("Scores");
    score_block->SetTransitionLabel(" Score");
    score_block->SetExperimentalVariableValue(0);

    std::vector<int> scored(static_cast<size_t>(params));
    for (int k = 0; k < params; ++k)
        scored[static_cast<size_t>(k)] = k;
    std::vector<double> scores;
    ComputeMonteCarloScores(file.get(), scored, scores);
    const bool have_scores = static_cast<int>(scores.size()) == rows;
    if (have_scores) {
        if (!SetUpMonteCarloResultBlock(score_block, rows,
                              {"Sorted Scores for Fitting Parameters", "Scores for Fitting Parameters"}))
            return false;
        double* sorted = ResultVariable(score_block, 0, rows);
        double* ordered = ResultVariable(score_block, 1, rows);
        if (sorted == nullptr || ordered == nullptr)
            return false;
        std::copy(scores.begin(), scores.end(), ordered);
        std::copy(scores.begin(), scores.end(), sorted);
        std::sort(sorted, sorted + rows);
        const double threshold = MonteCarloInsideThreshold(scores);
        for (int k = 0; k < columns; ++k)
            for (int i = 0; i < rows; ++i)
                inside[static_cast<size_t>(k)][i] = scores[static_cast<size_t>(i)] < threshold ? 1.0 : 0.0;
        for (int k = 0; k < columns; ++k) {
            int best = -1;
            for (int i = 0; i < rows; ++i)
                if (inside[static_cast<size_t>(k)][i] > 0.5 &&
                    (best < 0 || std::fabs(relative[static_cast<size_t>(k)][i]) >
                                     std::fabs(relative[static_cast<size_t>(k)][best])))
                    best = i;
            const double error = best < 0 ? 0.0 : std::fabs(absolute[static_cast<size_t>(k)][best]);
            file->GetBlock(k)->AddCommentLine(
                qx::Format("Error in Parameter = %lg (68.3 Percent Criterion)", error));
        }
    }
    if (out == nullptr)
        return true;
    file->BuildSpectralRegionList();
    file->SetPath("QuorXPS_MC_Analysis");
    file->RenumberBlocks();
    *out = std::move(file);
    return true;
}

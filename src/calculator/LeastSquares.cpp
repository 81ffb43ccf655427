/*
 * Fits a target with non-negative coefficients by trying subsets of the basis instead of
 * constraining one solve. Each subset taken from the queue has its columns copied to the work
 * arrays and solved by CSVDecom. It is then either split into smaller subsets or scored against
 * the best so far.
 */
#include "calculator/LeastSquares.h"

#include "multivariate/SVDecom.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <new>
#include <set>
#include <vector>

namespace calculator {

namespace {

constexpr int kMaxSolves = 1000;

bool Given(std::span<const double* const> columns)
{
    return std::all_of(columns.begin(), columns.end(), [](const double* c) { return c != nullptr; });
}

}  // namespace

bool NonNegativeLeastSquares(std::span<const double* const> columns, std::span<double* const> work,
                             const double* target, double* coefficients, int points)
{
    const int nb = static_cast<int>(columns.size());
    if (nb < 1 || points < 2 || target == nullptr || coefficients == nullptr ||
        static_cast<int>(work.size()) < nb || !Given(columns) ||
        !std::all_of(work.begin(), work.begin() + nb, [](const double* c) { return c != nullptr; }))
        return false;
    try {
        // A subset: member flags by basis position.
        using Subset = std::vector<bool>;
        std::deque<Subset> queue;
        std::set<Subset> queued;
        queue.emplace_back(static_cast<std::size_t>(nb), true);
        queued.insert(queue.back());
        double best_residual = 1e200;
        std::vector<double> best(static_cast<std::size_t>(nb), 0.0);
        std::vector<double> solution;
        std::vector<int> members;
        int solved = 0;
        // A basis of 20 columns has over a million subsets, so the cap bounds the time. When it is
        // reached, the best subset found by then is the answer.
        while (!queue.empty() && solved < kMaxSolves) {
            const Subset subset = queue.front();
            queue.pop_front();
            members.clear();
            for (int b = 0; b < nb; ++b) {
                if (subset[static_cast<std::size_t>(b)]) {
                    // Columns are packed without gaps: for basis positions 0 and 2 they go to
                    // work[0] and work[1], and members holds 0 and 2 to lead each coefficient back
                    // to its position.
                    std::copy(columns[b], columns[b] + points, work[members.size()]);
                    members.push_back(b);
                }
            }
            const int m = static_cast<int>(members.size());
            if (m == 0 || m > points)
                continue;
            CSVDecom svd(points, m);
            solution.assign(static_cast<std::size_t>(m), 0.0);
            ++solved;
            if (!svd.DecomposeColumns(std::span<const double* const>(work.data(), static_cast<std::size_t>(m)), 0) ||
                !svd.Solve(target, points, solution.data()))
                continue;
            if (std::any_of(solution.begin(), solution.end(), [](double c) { return c < 0.0; })) {
                for (int b : members) {
                    Subset child = subset;
                    child[static_cast<std::size_t>(b)] = false;
                    // The set remembers every subset ever queued, not just those waiting, because
                    // different orders of removal meet: from 0, 1, 2, dropping 0 then 1 or 1 then
                    // 0 both leave 2.
                    if (queued.insert(child).second)
                        queue.push_back(std::move(child));
                }
                continue;
            }
            double residual = 0.0;
            for (int r = 0; r < points; ++r) {
                // Written as a negated comparison so that a NaN target is skipped as well as a
                // zero. Such points still take part in the solve; they are left out of the score
                // alone.
                if (!(std::fabs(target[r]) > 1e-200))
                    continue;
                double fit = 0.0;
                for (int k = 0; k < m; ++k)
                    fit += solution[static_cast<std::size_t>(k)] * columns[members[static_cast<std::size_t>(k)]][r];
                residual += (fit - target[r]) * (fit - target[r]);
            }
            // A NaN residual fails this test and is not kept. On a tie the earlier subset stays,
            // which is never the smaller one, as sizes only fall along the queue.
            if (residual < best_residual) {
                best_residual = residual;
                std::fill(best.begin(), best.end(), 0.0);
                for (int k = 0; k < m; ++k)
                    best[static_cast<std::size_t>(members[static_cast<std::size_t>(k)])] =
                        solution[static_cast<std::size_t>(k)];
            }
        }
        // The caller's array is first touched here, so running out of memory earlier leaves it
        // unchanged.
        std::copy(best.begin(), best.end(), coefficients);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace calculator

/*
 * Fits a sum of peak shapes to weighted points by damped least squares (Levenberg-Marquardt), with
 * area, position and width of component i held in slots 3i, 3i+1 and 3i+2 of one parameter vector.
 * Initialise copies the input, resolves the links and builds the first curvature matrix; repeated
 * calls of Iterate then solve a damped step, try it, and accept it or restore the saved state.
 * Accepted parameters go into the object's own copies of the components, so the caller's list
 * changes when ApplyBest is called. Inside, areas and data are divided by a common scale, which is
 * multiplied back in on the way out. EvaluateChiSquare shares the preparation but leaves the
 * object uninitialised, so no iteration can follow it.
 */
#include "fit/LMautofit.h"

#include "multivariate/SVDecom.h"
#include "svd/MatrixProduct.h"

#include <algorithm>
#include <cmath>
#include <new>

CLMautofit::CLMautofit() = default;

CLMautofit::~CLMautofit() = default;

// ---- Links and model, shared with the simplex -------------------------------

void CLMautofit::ApplyLinks(const std::vector<CComponent>& components, double* p)
{
    const int n = static_cast<int>(components.size());
    auto valid = [n](int index) { return index >= 0 && index < n; };
    for (int i = 0; i < n; ++i) {
        const CComponent& c = components[static_cast<std::size_t>(i)];
        const int terms = c.GetAreaSumTermCount();
        // Sum terms take precedence over a plain area link. With factors 2 and 0.5 on areas 3 and
        // 4 the area becomes 2*3 + 0.5*4 = 8.
        if (terms > 0) {
            double sum = 0.0;
            for (int t = 0; t < terms; ++t) {
                const int index = c.GetAreaSumTermIndex(t);
                if (valid(index))
                    sum += c.GetAreaSumTermFactor(t) * p[3 * index];
            }
            p[3 * i] = sum;
        } else if (valid(c.GetAreaLinkIndex())) {
            p[3 * i] = c.GetAreaLinkFactor() * p[3 * c.GetAreaLinkIndex()];
        }
        if (valid(c.GetPositionLinkIndex()))
            p[3 * i + 1] = p[3 * c.GetPositionLinkIndex() + 1] + c.GetPositionLinkOffset();
        const int link = c.GetFwhmLinkIndex();
        if (valid(link)) {
            // Mode 0 adds the link value to the master's width and mode 1 multiplies by it. In
            // another mode the width keeps its own value, which is why HasLinkCycle ignores such
            // links.
            if (c.GetFwhmLinkMode() == 0)
                p[3 * i + 2] = p[3 * link + 2] + c.GetFwhmLinkValue();
            else if (c.GetFwhmLinkMode() == 1)
                p[3 * i + 2] = p[3 * link + 2] * c.GetFwhmLinkValue();
        }
    }
}

// Sums area / width * shape((x - position) / width) over the components. A width within 1e-200 of
// zero contributes nothing, which keeps the divisions finite; Derivatives applies the same limit
// so that both give the same model. Links must already have been applied to p.
double CLMautofit::EvaluateModel(const std::vector<CComponent>& components, const double* p, double x)
{
    double f = 0.0;
    const int n = static_cast<int>(components.size());
    for (int i = 0; i < n; ++i) {
        const double w = p[3 * i + 2];
        if (std::fabs(w) > 1e-200)
            f += p[3 * i] / w * components[static_cast<std::size_t>(i)].EvaluateShape((x - p[3 * i + 1]) / w);
    }
    return f;
}

namespace {

// Depth-first search for a cycle in the graph whose edges from node i are
// given by `edges(i, visit)`; visit(j) is called for each successor j.
template <typename Edges>
bool GraphHasCycle(int n, Edges edges)
{
    // Kept by the thread from one search to the next: a refit allocates nothing.
    thread_local std::vector<int> state;                    // 0 new, 1 on the path, 2 done
    thread_local std::vector<std::pair<int, int>> stack;    // node, next successor to look at
    thread_local std::vector<int> successors;
    state.assign(static_cast<std::size_t>(n), 0);
    // A search that found a cycle returned with nodes still on the stack, so the buffers kept by
    // the thread must be emptied before they are used again.
    stack.clear();
    successors.clear();
    for (int root = 0; root < n; ++root) {
        if (state[static_cast<std::size_t>(root)] != 0)
            continue;
        stack.emplace_back(root, 0);
        state[static_cast<std::size_t>(root)] = 1;
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            successors.clear();
            edges(node, [&](int j) { successors.push_back(j); });
            // The successors are listed anew whenever a node comes back to the top, and next tells
            // how many were already followed. The edges callback must therefore list them in the
            // same order each time.
            if (next >= static_cast<int>(successors.size())) {
                state[static_cast<std::size_t>(node)] = 2;
                stack.pop_back();
                continue;
            }
            // next is a reference into the stack, and the emplace_back below may move the stack's
            // storage. It has to be advanced, and j copied out, before that push.
            const int j = successors[static_cast<std::size_t>(next++)];
            // A successor still on the current path closes a circle. For links 0 to 1 and 1 to 0,
            // node 0 is marked 1, node 1 is pushed, and its successor 0 is found marked 1. A
            // component linked to itself is caught the same way, while a node marked 2 is merely
            // shared by two paths.
            if (state[static_cast<std::size_t>(j)] == 1)
                return true;
            if (state[static_cast<std::size_t>(j)] == 0) {
                state[static_cast<std::size_t>(j)] = 1;
                stack.emplace_back(j, 0);
            }
        }
    }
    return false;
}

}  // namespace

// Areas, positions and widths are searched as three separate graphs because a link joins
// parameters of the same kind. Component 0 may thus take its area from 1 while 1 takes its
// position from 0. The edges must follow the same precedence and validity tests as ApplyLinks,
// otherwise a circle could pass unnoticed.
bool CLMautofit::HasLinkCycle(const std::vector<CComponent>& components)
{
    const int n = static_cast<int>(components.size());
    auto valid = [n](int index) { return index >= 0 && index < n; };
    auto at = [&](int i) -> const CComponent& { return components[static_cast<std::size_t>(i)]; };
    const bool area = GraphHasCycle(n, [&](int i, auto visit) {
        const CComponent& c = at(i);
        const int terms = c.GetAreaSumTermCount();
        if (terms > 0) {
            for (int t = 0; t < terms; ++t)
                if (valid(c.GetAreaSumTermIndex(t)))
                    visit(c.GetAreaSumTermIndex(t));
        } else if (valid(c.GetAreaLinkIndex())) {
            visit(c.GetAreaLinkIndex());
        }
    });
    const bool position = GraphHasCycle(n, [&](int i, auto visit) {
        if (valid(at(i).GetPositionLinkIndex()))
            visit(at(i).GetPositionLinkIndex());
    });
    const bool fwhm = GraphHasCycle(n, [&](int i, auto visit) {
        const CComponent& c = at(i);
        if (valid(c.GetFwhmLinkIndex()) && (c.GetFwhmLinkMode() == 0 || c.GetFwhmLinkMode() == 1))
            visit(c.GetFwhmLinkIndex());
    });
    return area || position || fwhm;
}

// ---- Set-up -------------------------------------------------------------------

bool CLMautofit::Initialise(const std::vector<CComponent>& components, double divisor, int m, const double* y,
                            const double* x, const double* s, int independent_mode, int weight_mode, double scale)
{
    if (!Prepare(components, divisor, m, y, x, s, independent_mode, weight_mode, scale))
        return false;
    EvaluateCurvature();
    m_initial_chi_square = m_best_chi_square = m_chi_square;
    m_small_change_count = 0;
    m_initialised = true;
    return true;
}

// Computes chi-square at the components' present values without derivatives. The scale is passed
// as 1, so the sum needs no conversion back. Input that Prepare refuses, including a list whose
// parameters are all fixed, gives false and leaves both outputs untouched.
bool CLMautofit::EvaluateChiSquare(const std::vector<CComponent>& components, double divisor, int m, const double* y,
                                   const double* x, const double* s, int weight_mode, double& chi_square,
                                   double& degrees_of_freedom)
{
    if (!Prepare(components, divisor, m, y, x, s, 0, weight_mode, 1.0))
        return false;
    // The model as Derivatives sums it, without the derivatives.
    const double* p = m_p.data();
    double sum = 0.0;
    for (int k = 0; k < m_m; ++k) {
        const auto u = static_cast<std::size_t>(k);
        double f = 0.0;
        for (int i = 0; i < m_n; ++i) {
            const double w = p[3 * i + 2];
            if (std::fabs(w) > 1e-200)
                f += p[3 * i] * m_components[static_cast<std::size_t>(i)].EvaluateShape((m_x[u] - p[3 * i + 1]) / w) / w;
        }
        const double r = m_y[u] - f;
        sum += m_weight[u] * r * r;
    }
    m_chi_square = m_initial_chi_square = m_best_chi_square = sum;
    chi_square = sum;
    degrees_of_freedom = DegreesOfFreedom();
    return true;
}

// Counts the points whose scaled y differs from zero and subtracts three for each component,
// whether or not its parameters are fixed or linked. With 100 points, 10 of them zero, and two
// components this gives 90 - 6 = 84. The result can be negative when points are few.
double CLMautofit::DegreesOfFreedom() const
{
    int points = 0;
    for (double y : m_y)
        if (std::fabs(y) > 1e-200)
            ++points;
    return static_cast<double>(points - 3 * m_n);
}

bool CLMautofit::Prepare(const std::vector<CComponent>& components, double divisor, int m, const double* y,
                         const double* x, const double* s, int independent_mode, int weight_mode, double scale)
{
    // The divisor test is written as a negated comparison so that NaN is refused as well. The
    // array s is required in weight mode 0, the one mode that reads it.
    if (m_initialised || m <= 0 || !(divisor >= 1e-300) || components.empty() || y == nullptr || x == nullptr ||
        (weight_mode == 0 && s == nullptr))
        return false;
    // The sign of the scale is dropped, and a scale that is tiny, infinite or NaN is replaced by
    // 1, because data and areas are divided by it.
    scale = std::fabs(scale);
    if (!(scale >= 1e-200) || !std::isfinite(scale))
        scale = 1.0;
    const int n = static_cast<int>(components.size());
    const int big_n = 3 * n;
    try {
        // Copies assigned over those of an earlier fit reuse their storage.
        if (m_components.size() != components.size())
            m_components = components;
        else
            std::copy(components.begin(), components.end(), m_components.begin());
        for (std::size_t i = 0; i < components.size(); ++i)
            m_components[i].CopyValues(components[i], false);
        const auto um = static_cast<std::size_t>(m);
        const auto nn = static_cast<std::size_t>(big_n) * static_cast<std::size_t>(big_n);
        const auto un = static_cast<std::size_t>(big_n);
        // Besides sizing the buffers, assign resets them, so clamp flags and matrices from earlier
        // use do not leak into this fit. The decomposition object is rebuilt just when the
        // parameter count changes.
        m_y.assign(um, 0.0);
        m_x.assign(um, 0.0);
        m_sigma.assign(um, 1.0);
        m_weight.assign(um, 1.0);
        m_alpha.assign(nn, 0.0);
        m_alpha_saved.assign(nn, 0.0);
        m_alpha_augmented.assign(nn, 0.0);
        m_beta.assign(un, 0.0);
        m_beta_saved.assign(un, 0.0);
        m_clamped.assign(un, 0);
        m_fixed.assign(un, 0);
        m_chunk_rows.assign(un * kChunkPoints, 0.0);
        m_chunk_weighted.assign(un * kChunkPoints, 0.0);
        m_factor.assign(nn, 0.0);
        m_active.assign(un, 0);
        m_delta.assign(un, 0.0);
        m_p.assign(un, 0.0);
        m_p_saved.assign(un, 0.0);
        m_row.assign(un, 0.0);
        m_scaling.assign(un, 1.0);
        m_rhs.assign(un, 0.0);
        if (!m_svd || m_svd_size != big_n) {
            m_svd = std::make_unique<CSVDecom>(big_n, big_n);
            m_svd_size = big_n;
        }
        m_link_offsets.assign(static_cast<std::size_t>(n), 0.0);
        m_link_windows.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        m_components.clear();
        return false;
    }
    m_n = n;
    m_parameters = big_n;
    bool any_free = false;
    for (int i = 0; i < n; ++i) {
        const CComponent& c = m_components[static_cast<std::size_t>(i)];
        m_fixed[static_cast<std::size_t>(3 * i)] = c.IsAreaFixed() ? 1 : 0;
        m_fixed[static_cast<std::size_t>(3 * i + 1)] = c.IsPositionFixed() ? 1 : 0;
        m_fixed[static_cast<std::size_t>(3 * i + 2)] = c.IsFwhmFixed() ? 1 : 0;
        any_free = any_free || !c.IsAreaFixed() || !c.IsPositionFixed() || !c.IsFwhmFixed();
    }
    // A circle of links has no values that satisfy it: refuse the fit.
    if (!any_free || HasLinkCycle(m_components)) {
        m_components.clear();
        m_n = 0;
        m_parameters = 0;
        return false;
    }
    m_m = m;
    m_scale = scale;
    m_independent = independent_mode == 1 ? 1 : 0;
    for (int k = 0; k < m; ++k) {
        const auto u = static_cast<std::size_t>(k);
        // The data are divided by the scale but sigma is not, so chi-square comes out smaller by
        // the square of the scale and is multiplied back when reported. With divisor 10 in weight
        // mode 0, s = 5 gives sigma 0.5 and weight 4; weight mode 1 gives sigma 0.1 and weight
        // 100. An s of at most 0.5 in size takes sigma 1, which also avoids dividing by zero.
        m_y[u] = y[k] / divisor / scale;
        m_x[u] = x[k];
        double sigma = 1.0;
        if (weight_mode == 0)
            sigma = std::fabs(s[k]) > 0.5 ? s[k] / divisor : 1.0;
        else if (weight_mode == 1)
            sigma = 1.0 / divisor;
        m_sigma[u] = sigma;
        m_weight[u] = 1.0 / (sigma * sigma);
    }
    m_lambda = 0.001;
    // The links are applied right after loading, so the first chi-square is taken at values that
    // satisfy them even if the caller's components did not.
    LoadParameters();
    ApplyLinks(m_components, m_p.data());
    return true;
}

void CLMautofit::LoadParameters()
{
    for (int i = 0; i < m_n; ++i) {
        const CComponent& c = m_components[static_cast<std::size_t>(i)];
        m_p[static_cast<std::size_t>(3 * i)] = c.GetArea() / m_scale;
        m_p[static_cast<std::size_t>(3 * i + 1)] = c.GetPosition();
        m_p[static_cast<std::size_t>(3 * i + 2)] = c.GetFwhm();
    }
}

// ---- Derivatives and curvature --------------------------------------------------

double CLMautofit::Derivatives(double x, double* d) const
{
    const double* p = m_p.data();
    const int* clamped = m_clamped.data();
    const int* fixed = m_fixed.data();
    std::fill(d, d + m_parameters, 0.0);
    double f = 0.0;
    const bool follow = m_independent == 0;
    // A contribution of slot j counts unless the parameter is clamped, or
    // fixed without a link (a fixed linked parameter still feeds its master).
    auto pass = [&](int j, bool linked) { return clamped[j] == 0 && (fixed[j] == 0 || linked); };
    for (int i = 0; i < m_n; ++i) {
        const CComponent& c = m_components[static_cast<std::size_t>(i)];
        const double a = p[3 * i];
        const double w = p[3 * i + 2];
        const bool has_width = std::fabs(w) > 1e-200;
        const double u = has_width ? (x - p[3 * i + 1]) / w : 0.0;
        double g = 0.0, dg = 0.0;
        c.EvaluateShapeAndDerivative(u, g, dg);
        if (has_width)
            f += a * g / w;
        // This is the common factor -a/w^2 of the position and width derivatives. For a = 2 and w
        // = 0.5 it is -8. At the centre, with g = 1 and dg = 0, the model is 2 / 0.5 = 4, the
        // position derivative is 0 and the width derivative is -8.
        const double k = std::fabs(w) > 1e-150 ? -a / (w * w) : 0.0;

        const int ja = 3 * i;
        if (has_width) {
            const double da = g / w;
            const int terms = follow ? c.GetAreaSumTermCount() : 0;
            if (terms > 0) {
                for (int t = 0; t < terms; ++t) {
                    const int index = c.GetAreaSumTermIndex(t);
                    if (IsValidLink(index)) {
                        if (pass(ja, true))
                            d[3 * index] += c.GetAreaSumTermFactor(t) * da;
                    } else if (pass(ja, false)) {
                        d[ja] += da;
                    }
                }
            } else if (follow && IsValidLink(c.GetAreaLinkIndex())) {
                if (pass(ja, true))
                    d[3 * c.GetAreaLinkIndex()] += c.GetAreaLinkFactor() * da;
            } else if (pass(ja, false)) {
                d[ja] += da;
            }
        }

        const int jc = 3 * i + 1;
        const double dc = k * dg;
        if (follow && IsValidLink(c.GetPositionLinkIndex())) {
            if (pass(jc, true))
                d[3 * c.GetPositionLinkIndex() + 1] += dc;
        } else if (pass(jc, false)) {
            d[jc] += dc;
        }

        const int jw = 3 * i + 2;
        const double dw = k * (g + u * dg);
        const int link = c.GetFwhmLinkIndex();
        if (follow && IsValidLink(link)) {
            if (pass(jw, true)) {
                if (c.GetFwhmLinkMode() == 0)
                    d[3 * link + 2] += dw;
                else if (c.GetFwhmLinkMode() == 1)
                    d[3 * link + 2] += c.GetFwhmLinkValue() * dw;
            }
        } else if (pass(jw, false)) {
            d[jw] += dw;
        }
    }
    return f;
}

// Rebuilds m_alpha (sum of weight * d_j * d_l), m_beta (sum of weight * residual * d_j) and
// m_chi_square together, so the three belong to the same parameters. Links must be applied first,
// and the clamp flags decide which derivatives count. The old values are lost, which is why
// Iterate saves its state before a trial.
void CLMautofit::EvaluateCurvature()
{
    // The points are taken in chunks: the derivatives of a chunk's points
    // (row k for point k) and the same times the weights, whose product
    // adds the chunk's part of the curvature matrix.
    const int big_n = m_parameters;
    const auto un = static_cast<std::size_t>(big_n);
    double* alpha = m_alpha.data();
    double* beta = m_beta.data();
    double* rows = m_chunk_rows.data();
    double* weighted = m_chunk_weighted.data();
    std::fill(m_alpha.begin(), m_alpha.end(), 0.0);
    std::fill(m_beta.begin(), m_beta.end(), 0.0);
    double chi_square = 0.0;
    for (int k0 = 0; k0 < m_m; k0 += kChunkPoints) {
        const int count = std::min(kChunkPoints, m_m - k0);
        for (int k = 0; k < count; ++k) {
            const auto u = static_cast<std::size_t>(k0 + k);
            double* d = rows + static_cast<std::size_t>(k) * un;
            double* e = weighted + static_cast<std::size_t>(k) * un;
            const double v = m_weight[u];
            const double r = m_y[u] - Derivatives(m_x[u], d);
            for (int j = 0; j < big_n; ++j) {
                e[j] = v * d[j];
                beta[j] += r * e[j];
            }
            chi_square += v * r * r;
        }
        // alpha[j][l] += sum over the chunk of (v d_j) d_l.
        svdmat::Multiply(big_n, big_n, count, 1.0, svdmat::Operand::Plain(rows, big_n),
                         svdmat::Operand::Transposed(weighted, big_n), 1.0, alpha, big_n);
    }
    // One triangle is copied onto the other, which makes the matrix exactly symmetric whatever
    // rounding the product left.
    for (int j = 0; j < big_n; ++j)
        for (int l = 0; l < j; ++l)
            alpha[static_cast<std::size_t>(l) * big_n + j] = alpha[static_cast<std::size_t>(j) * big_n + l];
    m_chi_square = chi_square;
}

// ---- Steps -----------------------------------------------------------------------

// The curvature matrices are taken with unit diagonal (rows and columns
// divided by the square roots of the diagonal: areas, positions and widths
// differ by many orders of magnitude). A step is solved by Cholesky; a
// matrix too near singular for it, and the covariance, are decomposed by
// the general square method; the symmetric method stops after three
// sweeps, short of convergence for the ill-conditioned matrices of
// overlapping peaks.
constexpr int kDecomposeOption = 0;

// Writes S M S with its diagonal multiplied by diagonal_factor to m_alpha_augmented, and the
// diagonal of S to m_scaling. S already contains the factor, so positive diagonal entries become 1
// and damping shows up as smaller off-diagonal entries. For diagonal 4 and 9 with 3 between them,
// factor 1 gives 3/6 = 0.5 and factor 2 gives 3/12 = 0.25. A zero diagonal takes scaling 1 to
// avoid dividing by zero.
void CLMautofit::ScaleMatrix(const std::vector<double>& matrix, double diagonal_factor)
{
    const int big_n = m_parameters;
    for (int j = 0; j < big_n; ++j) {
        const double d = matrix[static_cast<std::size_t>(j) * big_n + j] * diagonal_factor;
        m_scaling[static_cast<std::size_t>(j)] = d > 0.0 && std::isfinite(d) ? 1.0 / std::sqrt(d) : 1.0;
    }
    for (int j = 0; j < big_n; ++j) {
        const double sj = m_scaling[static_cast<std::size_t>(j)];
        for (int l = 0; l < big_n; ++l) {
            const auto u = static_cast<std::size_t>(j) * big_n + l;
            m_alpha_augmented[u] = matrix[u] * sj * m_scaling[static_cast<std::size_t>(l)];
        }
        m_alpha_augmented[static_cast<std::size_t>(j) * big_n + j] *= diagonal_factor;
    }
}

// Solves the damped system in scaled form: the right side is S times m_beta, and the solution is
// multiplied by S again to give the step in parameter units. On false m_delta may be partly
// written and must not be used.
bool CLMautofit::SolveStep()
{
    const int big_n = m_parameters;
    ScaleMatrix(m_alpha, 1.0 + m_lambda);
    for (int j = 0; j < big_n; ++j)
        m_rhs[static_cast<std::size_t>(j)] = m_beta[static_cast<std::size_t>(j)] * m_scaling[static_cast<std::size_t>(j)];
    if (!SolveByCholesky() && (!m_svd->Decompose(m_alpha_augmented.data(), kDecomposeOption) ||
                               !m_svd->SolveLeastSquares(m_rhs.data(), big_n, m_delta.data())))
        return false;
    for (int j = 0; j < big_n; ++j) {
        double& step = m_delta[static_cast<std::size_t>(j)];
        step *= m_scaling[static_cast<std::size_t>(j)];
        if (!std::isfinite(step))
            return false;
        // A parameter without curvature (fixed, clamped, or linked and no
        // one's master) takes no step.
        if (m_alpha[static_cast<std::size_t>(j) * big_n + j] == 0.0)
            step = 0.0;
    }
    return true;
}

bool CLMautofit::SolveByCholesky()
{
    // A parameter without curvature has a zero row and column: it is left
    // out and takes no step, as the least-squares solution gives it none.
    const int big_n = m_parameters;
    const auto un = static_cast<std::size_t>(big_n);
    int count = 0;
    for (int j = 0; j < big_n; ++j)
        if (m_alpha[static_cast<std::size_t>(j) * un + j] != 0.0)
            m_active[static_cast<std::size_t>(count++)] = j;
    const double* a = m_alpha_augmented.data();
    double* L = m_factor.data();  // count x count, row by row
    auto at = [&](int r, int c) {
        return a[static_cast<std::size_t>(m_active[static_cast<std::size_t>(r)]) * un +
                 static_cast<std::size_t>(m_active[static_cast<std::size_t>(c)])];
    };
    // A = L L^T. The diagonal is 1 + lambda; a pivot this small next to it
    // means a matrix too near singular for the factor: the decomposition
    // takes it.
    constexpr double kSmallestPivot = 1e-12;
    for (int r = 0; r < count; ++r) {
        double* lr = L + static_cast<std::size_t>(r) * un;
        // Just the lower triangle of the matrix is read, and a row needs the finished rows above
        // it, so the order of the loops matters. With 0.6 off the diagonal, the second row gets
        // 0.6 and the pivot 1 - 0.36 = 0.64, whose root is 0.8.
        for (int c = 0; c <= r; ++c) {
            const double* lc = L + static_cast<std::size_t>(c) * un;
            double sum = at(r, c);
            for (int k = 0; k < c; ++k)
                sum -= lr[k] * lc[k];
            if (c < r) {
                lr[c] = sum / lc[c];
                continue;
            }
            // The negated comparison also catches a NaN pivot. Nothing has been written to m_delta
            // yet, so the fallback in SolveStep starts from its own inputs.
            if (!(sum > kSmallestPivot * at(r, r)) || !std::isfinite(sum))
                return false;
            lr[r] = std::sqrt(sum);
        }
    }
    // L y = b, then L^T x = y; y and x in m_delta's active slots.
    std::fill(m_delta.begin(), m_delta.end(), 0.0);
    double* x = m_delta.data();
    auto slot = [&](int r) { return static_cast<std::size_t>(m_active[static_cast<std::size_t>(r)]); };
    for (int r = 0; r < count; ++r) {
        const double* lr = L + static_cast<std::size_t>(r) * un;
        double sum = m_rhs[slot(r)];
        for (int k = 0; k < r; ++k)
            sum -= lr[k] * x[slot(k)];
        x[slot(r)] = sum / lr[r];
    }
    // Works in place from the last row up: slots after r already hold x while slot r still holds
    // y. For the factor with rows (1) and (0.6, 0.8) and right side (1, 1.4), the forward pass
    // gives y = (1, 1), then x2 = 1/0.8 = 1.25 and x1 = 1 - 0.6*1.25 = 0.25.
    for (int r = count - 1; r >= 0; --r) {
        double sum = x[slot(r)];
        for (int k = r + 1; k < count; ++k)
            sum -= L[static_cast<std::size_t>(k) * un + r] * x[slot(k)];
        x[slot(r)] = sum / L[static_cast<std::size_t>(r) * un + r];
    }
    return true;
}

// The test for fixed parameters is needed even though their own derivatives are dropped: a fixed
// master still collects the derivatives of its followers and can receive a nonzero step.
void CLMautofit::TakeStep()
{
    for (int j = 0; j < m_parameters; ++j)
        if (m_fixed[static_cast<std::size_t>(j)] == 0)
            m_p[static_cast<std::size_t>(j)] += m_delta[static_cast<std::size_t>(j)];
}

// Puts free parameters that left their limits back and marks them, so that Derivatives leaves out
// their contribution. The result is true just when a parameter was marked that was not marked
// before; one already marked is still put back but does not count. The retry loop in Iterate
// relies on this to end.
bool CLMautofit::Clamp()
{
    bool newly = false;
    auto clamp = [&](int j, bool inside, double y) {
        if (inside)
            return;
        m_p[static_cast<std::size_t>(j)] = y;
        if (m_clamped[static_cast<std::size_t>(j)] == 0)
            newly = true;
        m_clamped[static_cast<std::size_t>(j)] = 1;
    };
    for (int i = 0; i < m_n; ++i) {
        const CComponent& c = m_components[static_cast<std::size_t>(i)];
        // Each limit test runs before its result is used: the value handed
        // on is the one this test found, never the previous parameter's.
        double y = 0.0;
        if (m_fixed[static_cast<std::size_t>(3 * i)] == 0) {
            // The parameter vector holds scaled areas, so this limit test is given the scale,
            // unlike those for position and width.
            const bool inside = c.ClampArea(m_p[static_cast<std::size_t>(3 * i)], y, m_scale);
            clamp(3 * i, inside, y);
        }
        if (m_fixed[static_cast<std::size_t>(3 * i + 1)] == 0) {
            const bool inside = c.ClampPosition(m_p[static_cast<std::size_t>(3 * i + 1)], y);
            clamp(3 * i + 1, inside, y);
        }
        if (m_fixed[static_cast<std::size_t>(3 * i + 2)] == 0) {
            const bool inside = c.ClampFwhm(m_p[static_cast<std::size_t>(3 * i + 2)], y);
            clamp(3 * i + 2, inside, y);
        }
    }
    return newly;
}

// Makes the current parameters the best so far and stores them in the object's components, with
// areas converted back to the caller's units. m_chi_square must belong to m_p at the call.
void CLMautofit::Accept()
{
    m_best_chi_square = m_chi_square;
    for (int i = 0; i < m_n; ++i) {
        CComponent& c = m_components[static_cast<std::size_t>(i)];
        c.SetParameter(CComponent::PARAM_AREA, m_p[static_cast<std::size_t>(3 * i)] * m_scale, 0.0);
        c.SetParameter(CComponent::PARAM_POSITION, m_p[static_cast<std::size_t>(3 * i + 1)], 0.0);
        c.SetParameter(CComponent::PARAM_FWHM, m_p[static_cast<std::size_t>(3 * i + 2)], 0.0);
    }
}

// Chi-square is not part of the saved state; Iterate keeps it in chi_old and must put it back
// itself along with RestoreState.
void CLMautofit::SaveState()
{
    std::copy(m_alpha.begin(), m_alpha.end(), m_alpha_saved.begin());
    std::copy(m_beta.begin(), m_beta.end(), m_beta_saved.begin());
    std::copy(m_p.begin(), m_p.end(), m_p_saved.begin());
}

void CLMautofit::RestoreState()
{
    std::copy(m_alpha_saved.begin(), m_alpha_saved.end(), m_alpha.begin());
    std::copy(m_beta_saved.begin(), m_beta_saved.end(), m_beta.begin());
    std::copy(m_p_saved.begin(), m_p_saved.end(), m_p.begin());
}

// Performs one damped step and returns the damping to be used next, or 1e10 before initialisation.
// A better chi-square divides the damping by ten and a worse one multiplies it by ten, so a first
// rejection takes it from 0.001 to 0.01. After a rejection the old matrix is back in place, and
// the next call solves it again with the stronger damping.
double CLMautofit::Iterate(int& converged)
{
    converged = 0;
    if (!m_initialised)
        return 1e10;
    // A matrix that cannot be decomposed gives no step: the iteration
    // counts as rejected and the damping grows.
    if (!SolveStep()) {
        m_lambda *= 10.0;
        m_small_change_count = 0;
        return m_lambda;
    }
    SaveState();
    TakeStep();
    const double chi_old = m_chi_square;
    Clamp();
    ApplyLinks(m_components, m_p.data());
    EvaluateCurvature();
    const double chi_trial = m_chi_square;

    if (chi_trial < m_best_chi_square) {
        if (Clamp()) {
            // The links moved a parameter outside its limits: step again with
            // the clamped parameters left out until nothing new is clamped,
            // then judge the parameters reached.
            bool solved = true;
            // The loop ends because a further pass needs a newly clamped parameter, and there are
            // finitely many. Links are applied after Clamp so that followers move with a master
            // that was put back.
            for (;;) {
                ApplyLinks(m_components, m_p.data());
                EvaluateCurvature();
                if (!SolveStep()) {
                    solved = false;
                    break;
                }
                TakeStep();
                const bool newly = Clamp();
                ApplyLinks(m_components, m_p.data());
                if (!newly)
                    break;
            }
            // The last pass moved the parameters after the curvature was taken, so chi-square must
            // be computed again before it can be judged.
            if (solved)
                EvaluateCurvature();
            if (solved && m_chi_square < m_best_chi_square) {
                m_lambda *= 0.1;
                Accept();
            } else {
                m_lambda *= 10.0;
                m_chi_square = chi_old;
                RestoreState();
            }
        } else {
            m_lambda *= 0.1;
            Accept();
            // Convergence at once needs an accepted step that changes chi-square by less than 1e-5
            // of its value: from 100 to 99.9995 the change is 0.0005, below about 0.001. Steps
            // that went through the retry loop are not tested here.
            if (std::fabs(chi_old - m_chi_square) < 1e-5 * m_chi_square) {
                std::fill(m_clamped.begin(), m_clamped.end(), 0);
                converged = 1;
                return m_lambda;
            }
        }
    } else {
        m_lambda *= 10.0;
        m_chi_square = chi_old;
        RestoreState();
    }
    // Clamping lasts for one iteration. With the flags cleared, the next curvature evaluation
    // counts these parameters again and they may move off their limits.
    std::fill(m_clamped.begin(), m_clamped.end(), 0);
    // The second criterion compares the first trial value, accepted or not, and needs three small
    // changes in a row. At chi-square 500 a change below 0.5 counts. After a rejection the old
    // state has been restored by now, so Accept stores those parameters and not the failed trial.
    if (std::fabs(chi_old - chi_trial) < 0.001 * m_chi_square) {
        if (++m_small_change_count >= 3) {
            converged = 1;
            Accept();
        }
    } else {
        m_small_change_count = 0;
    }
    return m_lambda;
}

// ---- Results -------------------------------------------------------------------

bool CLMautofit::GetCovariance(double& chi_square, double& degrees_of_freedom, double* covariance, int k)
{
    if (!m_initialised)
        return false;
    chi_square = m_best_chi_square * m_scale * m_scale;
    degrees_of_freedom = DegreesOfFreedom();
    if (covariance == nullptr || k <= 0 || k > m_parameters)
        return true;
    const int big_n = m_parameters;
    // Factor 1 leaves the damping out. The inverse of the unscaled matrix is S (S M S)^-1 S, hence
    // the two scalings below: a lone diagonal entry 4 has scaling 0.5 and yields 0.5 * 1 * 0.5 =
    // 1/4.
    ScaleMatrix(m_alpha, 1.0);
    if (!m_svd->Decompose(m_alpha_augmented.data(), kDecomposeOption))
        return false;
    for (int r = 0; r < k; ++r) {
        if (!m_svd->GetPseudoInverseRow(r, big_n, m_row.data(), false))
            return false;
        const double sr = m_scaling[static_cast<std::size_t>(r)];
        for (int c = 0; c < k; ++c)
            covariance[static_cast<std::size_t>(r) * k + c] =
                sr * m_row[static_cast<std::size_t>(c)] * m_scaling[static_cast<std::size_t>(c)];
    }
    return true;
}

// Copies the best fit into the caller's components, which must be as many as were fitted. It
// refuses a result worse than the start; an equal one is accepted.
bool CLMautofit::ApplyBest(std::vector<CComponent>& components, double& chi_square)
{
    if (!m_initialised || static_cast<int>(components.size()) != m_n || m_best_chi_square > m_initial_chi_square)
        return false;
    chi_square = m_best_chi_square * m_scale * m_scale;
    // Offsets of the position links with a window before the fit.
    std::vector<double>& offsets = m_link_offsets;
    std::vector<char>& windows = m_link_windows;
    // The old offsets have to be read before CopyValues writes to the components, since the
    // windows are shifted by the difference between old and new offset.
    for (int i = 0; i < m_n; ++i) {
        const CComponent& c = components[static_cast<std::size_t>(i)];
        offsets[static_cast<std::size_t>(i)] = c.GetPositionLinkOffset();
        windows[static_cast<std::size_t>(i)] = IsValidLink(c.GetPositionLinkIndex()) && c.HasPositionLinkWindow();
    }
    for (int i = 0; i < m_n; ++i)
        components[static_cast<std::size_t>(i)].CopyValues(m_components[static_cast<std::size_t>(i)], true);
    // A linked position with a window keeps its link; the offset becomes the
    // fitted distance and the window keeps the range of offsets it allowed.
    for (int i = 0; i < m_n; ++i) {
        if (!windows[static_cast<std::size_t>(i)])
            continue;
        CComponent& c = components[static_cast<std::size_t>(i)];
        const double offset = c.GetPosition() - components[static_cast<std::size_t>(c.GetPositionLinkIndex())].GetPosition();
        const double change = offset - offsets[static_cast<std::size_t>(i)];
        // If the offset goes from 2.0 to 2.3 with limits 0.5 on both sides, the change is 0.3 and
        // the limits become 0.8 and 0.2, so the allowed range stays 1.5 to 2.5. The floor of 1e-4
        // keeps both limits positive when the fit ends at the edge of the window.
        const double lower = std::max(c.GetPositionMin() + change, 1e-4);
        const double upper = std::max(c.GetPositionMax() - change, 1e-4);
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, lower, upper);
        c.SetPositionLinkOffset(offset);
    }
    return true;
}

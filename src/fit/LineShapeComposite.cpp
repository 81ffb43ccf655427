// Line shapes built from another shape or from a formula: series of copies
// (KL, OA), steps and tails (ST, SB, TB) and calculator formulas (CF).
#include "fit/LineShape.h"
#include "fit/LineShapeInternal.h"

#include "calculator/LSCalc.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

using namespace lineshape_internal;

namespace {

// Turns a failed allocation into false, so that a builder can report an unbuildable shape instead
// of letting the exception through.
bool Allocate(std::vector<double>& v, long long n)
{
    try {
        v.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A window given as a double: truncated, made odd, 0 when not above 1e-200,
// at most 901.
int WindowFrom(double m)
{
    if (!(m > 1e-200))
        return 0;
    const int n = MakeOdd(ClampToInt(std::min(m, 1e6)));
    return std::min(n, 901);
}

// The area of `e` above each of its points (reversed, integrated, reversed back).
void AreaAbove(std::vector<double>& values, double step)
{
    // Afterwards the first element holds the area of the whole grid, which TabulateStep reads as
    // its total.
    std::reverse(values.begin(), values.end());
    SavitzkyGolay52().Integrate(false, values.data(), static_cast<int>(values.size()), step);
    std::reverse(values.begin(), values.end());
}

// The Tougaard background of `values` (three-parameter universal cross
// section with B = 1): out[k] = step times the sum over l >= k with
// t = (l - k) step >= t0 of max(values[l], 0) t / ((c - t^2)^2 + d t^2),
// divided by out[0] (all 0 when out[0] is not above 1e-200).
void TougaardBackground(std::vector<double>& values, double step, double c, double d, double t0)
{
    // The kernel depends only on the distance l - k, so it is computed once and reused for every
    // output point; the double sum still grows with the square of n. With step 0.1 and t0 = 0.25,
    // entries 0 to 2 stay 0 and the first loss counted is t = 0.3.
    const std::size_t n = values.size();
    std::vector<double> kernel(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) * step;
        if (t < t0)
            continue;
        const double a = c - t * t;
        const double denominator = a * a + d * t * t;
        // A vanishing denominator (C = t^2 with D = 0) contributes nothing.
        if (std::fabs(denominator) > 1e-300)
            kernel[k] = t / denominator;
    }
    std::vector<double> in(n);
    for (std::size_t i = 0; i < n; ++i)
        in[i] = values[i] > 0.0 ? values[i] : 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double* x = in.data() + k;
        const double* w = kernel.data();
        const std::size_t m = n - k;
        double s = 0.0;
        for (std::size_t l = 0; l < m; ++l)
            s += x[l] * w[l];
        values[k] = step * s;
    }
    // Dividing by the first point sets the low end to 1, so a repeated pass starts from the same
    // scale whatever the size of c and d.
    const double first = n > 0 ? values[0] : 0.0;
    for (double& v : values)
        v = first > 1e-200 ? v / first : 0.0;
}

}  // namespace

// Builds a weighted sum of shifted copies of the shape named after the closing parenthesis. KL
// takes s as the spacing and m as the smoothing window; OA divides s by m for the spacing and does
// not smooth, so OA(1,2,...) places its copies 0.5 apart. Tables are resized before the text is
// fully checked, so a failure can leave them cleared; SetFromText covers this with its working
// copy.
bool CLineShape::TabulateKLOA(std::string& text, const CLineShapeDataFile* data)
{
    double head[2] = {};
    bool oa = false;
    if (ScanText(text, " KL ( %lg , %lg", head, 2) != 2) {
        if (ScanText(text, " OA ( %lg , %lg", head, 2) != 2)
            return false;
        oa = true;
    }
    const double s = head[0];
    const double m = head[1];
    const double divisor = m <= 1e-200 ? 1.0 : m;
    const int window = oa ? 0 : WindowFrom(m);
    SetTableSize(1001);

    const std::size_t close = text.find(')');
    if (close == std::string::npos || close == 0)
        return false;
    const std::string inner_text = text.substr(close + 1);
    // Refusing a nested series keeps the parse of the inner text from coming back here.
    if (Contains(inner_text, "KL") || Contains(inner_text, "OA"))
        return false;
    CLineShape inner;
    inner.SetTableSize(1001);
    inner.m_keep_size = 1;
    if (!inner.SetFromText(inner_text, false, false, data))
        return false;

    // The weights: the numbers after s and m, up to the ")" that closes them.
    const std::size_t open = text.find('(');
    if (open == std::string::npos || open == 0)
        return false;
    std::string_view rest = std::string_view(text).substr(open + 1);
    std::string normal = qx::Format(oa ? "OA(%lg,%lg" : "KL(%lg,%lg", s, m);
    // Steps over s and m: for "KL(0.5,3,1,0.4)GL(30)" the rest becomes "1,0.4)GL(30)", starting at
    // the first weight.
    for (int k = 0; k < 2; ++k) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos)
            return false;
        rest = rest.substr(comma + 1);
    }
    std::vector<double> weights;
    // True when a single number is left before the closing parenthesis. Comparing the two
    // positions keeps commas inside the inner shape from counting: in "0.4)LA(1,2)" the
    // parenthesis comes first.
    auto last_comes = [](std::string_view r) {
        const std::size_t comma = r.find(',');
        const std::size_t paren = r.find(')');
        return comma == std::string_view::npos || (paren != std::string_view::npos && paren < comma);
    };
    // In the example the first pass stores 1 and moves to "0.4)GL(30)"; last_comes then holds, 0.4
    // is stored with the closing parenthesis, and the loop ends. The pass limit bounds the number
    // of weights.
    for (int pass = 0; pass < 100; ++pass) {
        double w = 0.0;
        if (ScanText(rest, "%lg", &w, 1) == 1) {
            weights.push_back(w);
            qx::AppendFormat(normal, ",%lg", w);
        }
        const std::size_t comma = rest.find(',');
        const std::size_t paren = rest.find(')');
        std::size_t separator = comma;
        if (paren != std::string_view::npos && (comma == std::string_view::npos || paren < comma))
            separator = paren;
        rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
        if (last_comes(rest)) {
            if (ScanText(rest, "%lg", &w, 1) == 1) {
                weights.push_back(w);
                qx::AppendFormat(normal, ",%lg)", w);
            }
            break;
        }
    }
    normal += inner.m_text;
    text = normal;
    // Tested after the text is rewritten, so the caller sees the refused normal form.
    if (weights.size() < 2)
        return false;

    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !Allocate(work, grid.n))
        return false;
    const double spacing = oa ? s / divisor : s;
    for (long long i = 0; i < grid.n; ++i) {
        const double u = WorkAbscissa(grid, i);
        double y = 0.0;
        // Copy k is evaluated at u + k spacing, which puts its centre at -k spacing: with spacing
        // 0.5 the third copy sits at -1. Weight 0 belongs to the unshifted copy.
        for (std::size_t k = 0; k < weights.size(); ++k)
            y += weights[k] * inner.Evaluate(u + static_cast<double>(k) * spacing);
        work[static_cast<std::size_t>(i)] = y;
    }
    ApplyWindow(work, window, 1);
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    return FinishWork(work, grid, WorkArea(work, m_step), true);
}

// Tabulates a calculator formula point by point, taking the window from the CF head and the
// formula from whatever follows the first closing parenthesis.
bool CLineShape::TabulateFormula(std::string& text)
{
    double w = 0.0;
    if (ScanText(text, " CF ( %lg", &w, 1) != 1)
        return false;
    const std::size_t close = text.find(')');
    if (close == std::string::npos)
        return false;
    const std::string formula = qx::Trim(std::string_view(text).substr(close + 1));
    const auto open_count = std::count(formula.begin(), formula.end(), '(');
    const auto close_count = std::count(formula.begin(), formula.end(), ')');
    if (open_count != close_count) {
        text = qx::Format("Parenthesis Error: ( = %d , ) = %d ", static_cast<int>(open_count),
                          static_cast<int>(close_count));
        return false;
    }
    // Works on a fresh copy of the formula each time, because the inserted name itself contains
    // "$X". At abscissa 1.5 the formula "$X*2" becomes "$X1.5*2", and the same name is handed to
    // the calculator in the name list.
    auto with_variable = [&formula](const std::string& name) {
        std::string expression = formula;
        qx::ReplaceAll(expression, "$X", name);
        qx::ReplaceAll(expression, "VB$0", name);
        return expression;
    };
    // One calculator for the check and every point; the name list is reused.
    CLSCalc calc;
    std::vector<std::string> names(1);
    auto evaluate = [&](const std::string& name) {
        names[0] = name;
        calc.SetExpression(with_variable(name));
        return calc.Evaluate(names);
    };
    // A trial run before the tables are touched. A formula that cannot be evaluated is reported
    // here; in the loop below, a failing point merely counts as 0.
    if (!evaluate("$X%-1")) {
        text = "Error in Formula";
        return false;
    }
    const int window = WindowFrom(w);
    SetTableSize(601);
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !Allocate(work, grid.n))
        return false;
    std::string name;
    for (long long i = 0; i < grid.n; ++i) {
        name = "$X";
        qx::AppendG(name, WorkAbscissa(grid, i), 6);
        double y = 0.0;
        int count = 0;
        const double* values = nullptr;
        // Failed, multiple, infinite or NaN results leave y at 0 and negative ones are raised to
        // 0, so single bad points cannot spoil the area used for normalising.
        if (evaluate(name) && calc.GetResult(count, values) && count == 1 && std::isfinite(values[0]))
            y = values[0] < 0.0 ? 0.0 : values[0];
        work[static_cast<std::size_t>(i)] = y;
    }
    ApplyWindow(work, window, 1);
    CentreOnMaximum(work.data(), static_cast<int>(grid.n));
    return FinishWork(work, grid, WorkArea(work, m_step), true);
}

// Parses the inner shape into this same object, then replaces its tables with the step or tail
// computed from them. On return the text is the head plus either the inner shape's normal form or
// its error report.
bool CLineShape::SetStepOrTailText(std::string& text, const CLineShapeDataFile* data)
{
    enum { kStep, kSum, kTougaard } kind;
    double v[5] = {};
    double s = 0.0;
    int n = 0;
    double c = 0.0;
    double d = 0.0;
    double t0 = 0.0;
    int iterations = 0;
    double scale = 1.0;
    // Longer forms are tried before shorter ones, since the one-number pattern would also accept a
    // two-number head and lose the window. The same holds for TB with five and four numbers.
    if (ScanText(text, " ST ( %lg , %d ", v, 2) == 2) {
        kind = kStep;
        s = v[0];
        n = ClampToInt(v[1]);
    } else if (ScanText(text, " ST ( %lg ", v, 1) == 1) {
        kind = kStep;
        s = v[0];
    } else if (ScanText(text, " SB ( %d ", v, 1) == 1) {
        kind = kSum;
        n = ClampToInt(v[0]);
    } else if (ScanText(text, " TB ( %lg , %lg , %lg , %d, %lg ", v, 5) == 5) {
        kind = kTougaard;
        c = v[0];
        d = v[1];
        t0 = v[2];
        iterations = ClampToInt(v[3]);
        scale = v[4] < 1e-200 ? 1.0 : v[4];
    } else if (ScanText(text, " TB ( %lg , %lg , %lg , %d ", v, 4) == 4) {
        kind = kTougaard;
        c = v[0];
        d = v[1];
        t0 = v[2];
        iterations = ClampToInt(v[3]);
    } else {
        return false;
    }
    if (n < 0 || n > 1401 || s < 0.0)
        return false;
    const std::size_t close = text.find(')');
    if (close == std::string::npos || close == 0)
        return false;
    const std::string head = text.substr(0, close + 1);
    const std::string inner = text.substr(close + 1);
    // A step may stand on a tail and a tail on a step, but neither kind may recur further in,
    // which bounds the recursion.
    if (kind == kStep ? Contains(inner, "ST") : (Contains(inner, "SB") || Contains(inner, "TB")))
        return false;
    // An inner text that begins with '&', or with '^', '@' or '%' followed by '&', goes through
    // the class-wide list.
    const bool marked = !inner.empty() && (inner[0] == '&' || (inner.size() > 1 && inner[1] == '&' &&
                                                               (inner[0] == '^' || inner[0] == '@' || inner[0] == '%')));
    if (!SetFromText(inner, marked, kind == kTougaard, data)) {
        text = head + m_text;
        return false;
    }
    // A step or tail that cannot be built is a failure, not the inner shape
    // under the composite's text.
    bool built = true;
    if (kind == kSum)
        built = TabulateBackgroundTail(n, 0, 0, 0, 1, 1);
    else if (kind == kTougaard)
        built = TabulateBackgroundTail(-1, c, d, t0, iterations, scale);
    else if (s > 1e-200)
        built = TabulateStep(1.0 / s, n);
    text = head + m_text;
    return built;
}

// Multiplies the shape by the area above each point plus x times the total area. For a step height
// of 0.5, x is 2: the factor falls from 3 totals at the low end to 2 at the high end, a ratio of 1
// + 0.5.
bool CLineShape::TabulateStep(double x, int window)
{
    WorkGrid grid;
    // The integration takes its length as an int, so larger grids are refused.
    if (!GetWorkGrid(grid) || grid.n > std::numeric_limits<int>::max() || x < 0.0)
        return false;
    const long long n = grid.n;
    const long long d = n / 2;
    std::vector<double> e;
    std::vector<double> area;
    std::vector<double> z;
    if (!Allocate(e, n) || !Allocate(area, n) || !Allocate(z, n))
        return false;
    long long shift = 0;
    // The first pass only locates the maximum; the second samples the shape again, moved so that
    // the maximum falls on the middle index. A maximum at d - 4 gives shift 4, and index d then
    // evaluates the old point d - 4.
    for (int pass = 0; pass < 2; ++pass) {
        for (long long i = 0; i < n; ++i)
            e[static_cast<std::size_t>(i)] = Evaluate(m_step * static_cast<double>(i - d - shift));
        area = e;
        AreaAbove(area, m_step);
        const double total = area.front();
        long long last_max = -1;
        double best = 0.0;
        for (long long i = 0; i < n; ++i) {
            const double y = e[static_cast<std::size_t>(i)] * (area[static_cast<std::size_t>(i)] + x * total);
            z[static_cast<std::size_t>(i)] = y;
            // Of equal maxima the last one wins. When no product compares as at least 0, as with
            // NaN, last_max stays -1 and no shift is applied.
            if (y >= best) {
                best = y;
                last_max = i;
            }
        }
        if (pass == 0)
            shift = last_max >= 0 ? d - last_max : 0;
    }
    ApplyWindow(z, window, 1);
    const double a = n >= 3 ? WorkArea(z, m_step) : 0.0;
    return FinishWork(z, grid, a, true);
}

// A negative window selects the Tougaard background; 0 or more selects the area above each point,
// smoothed when positive. Samples are gathered in a separate buffer because Evaluate still reads
// this object's own tables until TransferWork.
bool CLineShape::TabulateBackgroundTail(int window, double c, double d, double t0, int iterations, double scale)
{
    if (iterations > 6 || !(scale >= 1e-200))
        return false;
    WorkGrid grid;
    std::vector<double> work;
    if (!GetWorkGrid(grid) || !Allocate(work, grid.n))
        return false;
    const long long n = grid.n;
    if (window < 0) {
        const double start = -m_step * static_cast<double>(n) / 2.0;
        // Dividing the abscissa by scale stretches the shape: scale 2 doubles its width before the
        // background is taken.
        for (long long l = 0; l < n; ++l)
            work[static_cast<std::size_t>(l)] = Evaluate((start + m_step * static_cast<double>(l)) / scale);
        // Each pass takes the background of the previous result; with 0 iterations the stretched
        // shape itself is kept.
        for (int k = 0; k < iterations; ++k)
            TougaardBackground(work, m_step, c, d, t0);
    } else {
        for (long long i = 0; i < n; ++i)
            work[static_cast<std::size_t>(i)] = Evaluate(WorkAbscissa(grid, i));
        AreaAbove(work, m_step);
        if (window > 0)
            ApplyWindow(work, window, 1);
    }
    const double area = n > 2 ? WorkArea(work, m_step) : 0.0;
    // The peak fields and the width stay those of the inner shape.
    TransferWork(work, grid, false);
    // The tables are already overwritten here, so a caller must discard the object on false, as
    // SetFromText does with its copy. The negated comparison also catches NaN.
    if (!(area >= 1e-200) || !std::isfinite(area))
        return false;
    // Brings the area to 1: an area of 4 scales the tables by 0.25.
    ScaleTables(1.0 / area);
    return true;
}

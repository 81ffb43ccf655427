// Expression calculator: a 20-term expression over 100,000-point arrays.
#include "calculator/ops/CalcData.h"
#include "calculator/ops/CalcFileSource.h"
#include "calculator/Calculator.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kTerms = 20;
constexpr int kPoints = 100000;

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int i = 0; i < kTerms; ++i)
        names.push_back("vb" + std::to_string(i));
    return names;
}

// vb0 * 1.5 + vb1 / 2.5 - vb2 * 3.5 + ...: twenty variables, forty operators.
std::string Expression()
{
    static const char* const ops[] = {" + ", " - "};
    std::string text;
    for (int i = 0; i < kTerms; ++i) {
        if (i > 0)
            text += ops[i % 2];
        text += "vb" + std::to_string(i) + (i % 3 == 1 ? " / " : " * ") + std::to_string(i % 7) + ".5";
    }
    return text;
}

// Names stand for arrays held in memory; each look-up copies one into the
// buffer it hands out, as the dialects do.
class CArrayCalc : public CCalculator {
public:
    explicit CArrayCalc(int points)
    {
        for (int b = 0; b < kTerms; ++b) {
            std::vector<double> v(static_cast<std::size_t>(points));
            for (int i = 0; i < points; ++i)
                v[static_cast<std::size_t>(i)] = 100.0 + b + 0.001 * i;
            m_arrays.push_back(std::move(v));
        }
    }

    bool LookupVariable(const std::string& name, int& count, const double*& values) override
    {
        count = 0;
        values = nullptr;
        int index = 0;
        if (!ReadNamedNumber(name, "vb", index) || index < 0 || index >= kTerms)
            return false;
        m_buffer = m_arrays[static_cast<std::size_t>(index)];
        count = static_cast<int>(m_buffer.size());
        values = m_buffer.data();
        return true;
    }

private:
    std::vector<std::vector<double>> m_arrays;
    std::vector<double> m_buffer;
};

void Evaluate(CCalculator& calc, const std::string& text, const std::vector<std::string>& names)
{
    calc.SetExpression(text);
    if (!calc.Evaluate(names))
        std::abort();
    int count = 0;
    const double* values = nullptr;
    calc.GetResult(count, values);
    benchmark::DoNotOptimize(values);
}

// The whole evaluation: read the text once, combine 100,000-point arrays.
void BM_Evaluate20TermsOver100kPoints(benchmark::State& state)
{
    CArrayCalc calc(kPoints);
    const std::string text = Expression();
    const auto names = Names();
    for (auto _ : state)
        Evaluate(calc, text, names);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Evaluate20TermsOver100kPoints)->Unit(benchmark::kMillisecond);

// Reading the same text over one-value arrays: the cost of the text alone.
void BM_Read20TermText(benchmark::State& state)
{
    CArrayCalc calc(1);
    const std::string text = Expression();
    const auto names = Names();
    for (auto _ : state)
        Evaluate(calc, text, names);
}
BENCHMARK(BM_Read20TermText)->Unit(benchmark::kMicrosecond);

// A file of twenty regular blocks of 1000 points at different starts and
// steps.
void MakeFile(CVamasFile& file)
{
    file.SetNumberOfBlocks(kTerms);
    for (int b = 0; b < kTerms; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        block.SetNumberOfCorrespondingVariables(1);
        block.AllocateOrdinates(1000);
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, count, values);
        for (int i = 0; i < count; ++i)
            values[i] = 50.0 + b + i % 17;
        block.SetAbscissaStart(10.0 * b);
        block.SetAbscissaIncrement(0.05 + 0.001 * b);
    }
}

// The data dialect over the blocks of a file: every look-up resamples its
// block onto the common grid of 100,000 points.
void BM_CalcData20TermsOn100kGrid(benchmark::State& state)
{
    CVamasFile file;
    MakeFile(file);
    CCalcFileSource blocks(&file);
    CCalcData calc("", 12, false, &blocks);
    calc.m_grid_count = kPoints;
    calc.m_grid_step = 0.01;
    const std::string text = Expression();
    const auto names = Names();
    for (auto _ : state)
        Evaluate(calc, text, names);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CalcData20TermsOn100kGrid)->Unit(benchmark::kMillisecond);

}  // namespace

// Number text throughput: the VAMAS writer and reader are bound by these.
#include "platform/StringUtil.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Since 7919 shares no factor with 1000, the remainders visit 0 to 999 in scattered order and
// repeat after 1000 entries. For i = 1 the remainder is 919, giving about 12345.678; results stay
// from 1000 up to below 13345.678.
std::vector<double> Values(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 1000.0 + 12345.678 * static_cast<double>((i * 7919) % 1000) / 1000.0;
    return v;
}

void BM_AppendG(benchmark::State& state)
{
    const auto values = Values(4000);
    std::string out;
    for (auto _ : state) {
        // Emptied each pass, so out.size() after the loop is the text of one pass, which the byte
        // count multiplies by the iterations.
        out.clear();
        for (double v : values) {
            qx::AppendG(out, v);
            out += "\r\n";
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_AppendG);

void BM_FormatLg(benchmark::State& state)
{
    const auto values = Values(4000);
    std::string out;
    for (auto _ : state) {
        out.clear();
        // Same values and line ends as BM_AppendG, but each number passes through Format's result
        // before being appended.
        for (double v : values)
            out += qx::Format("%lg\r\n", v);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_FormatLg);

void BM_ParseDoublePrefix(benchmark::State& state)
{
    std::string text;
    // The text is built once, outside the timed loop.
    for (double v : Values(4000)) {
        qx::AppendG(text, v);
        text += "\r\n";
    }
    for (auto _ : state) {
        std::string_view rest = text;
        double sum = 0;
        std::size_t used = 0;
        double v = 0;
        // Ends at the first failed parse; used must advance the view, or the same number would be
        // read forever.
        while (qx::ParseDoublePrefix(rest, v, &used)) {
            sum += v;
            rest.remove_prefix(used);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDoublePrefix);

}  // namespace

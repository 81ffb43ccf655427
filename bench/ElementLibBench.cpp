// Element library: loading the shipped main library (read, and from the
// user's cache), indexing it for a source, name lookups on the index, and
// formula masses.
#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

std::string MainLibraryPath()
{
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "QuorXPS.lib").string();
}

// cached:0 reads the file; cached:1 loads it from the user's cache (the test
// environment's own folder), as the program does from its second start on.
void BM_LoadMainLibrary(benchmark::State& state)
{
    const std::string path = MainLibraryPath();
    const bool cached = state.range(0) != 0;
    if (cached)
        CElementLib{}.LoadLibraryCached(path);  // the copy made
    for (auto _ : state) {
        CElementLib lib;
        benchmark::DoNotOptimize(cached ? lib.LoadLibraryCached(path) : lib.LoadLibrary(path));
        if (lib.m_entries.empty()) {
            state.SkipWithError(("no entries read from " + path).c_str());
            break;
        }
        state.counters["entries"] = static_cast<double>(lib.m_entries.size());
    }
}
BENCHMARK(BM_LoadMainLibrary)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BuildIndex(benchmark::State& state)
{
    CElementLib lib;
    lib.LoadLibrary(MainLibraryPath());
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.BuildIndex("Al", nullptr));
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMicrosecond);

void BM_FindIndexByName(benchmark::State& state)
{
    CElementLib lib;
    lib.LoadLibrary(MainLibraryPath());
    lib.BuildIndex("Al", nullptr);
    int position = -1;
    for (auto _ : state) {
        lib.FindIndexByName("Au 4f7/2", position);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_FindIndexByName)->Unit(benchmark::kMicrosecond);

void BM_FormulaMass(benchmark::State& state)
{
    CQuorXPSApp app;
    CIsotopeMassTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.GetFormulaMass("C * 6 + H * 12 + O * 6 + C13", nullptr));
}
BENCHMARK(BM_FormulaMass)->Unit(benchmark::kMicrosecond);

}  // namespace

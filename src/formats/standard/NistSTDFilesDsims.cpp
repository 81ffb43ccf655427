// "-dsims": column files read as dynamic SIMS depth profiles, one run of
// (etch time, count) lines per mass, and the cycle time of each mass.
#include "formats/standard/NistSTDFiles.h"

#include "formats/sims/DepthProfileBlocks.h"

#include <cmath>

namespace dsims_run {

// " %lg %lg ", else " %lg , %lg ".
bool ReadProfilePoint(std::string_view line, double& time, double& count)
{
    return qx::ScanPair(line, 0, time, count) == 2 || qx::ScanPair(line, ',', time, count) == 2;
}

// Two numbers from the stream (line ends passed over), the rest of their line dropped.
bool ReadFirstPoint(CColumnStream& in, double& time, double& count)
{
    // Unlike the row loop of ReadDsimsProfileBlock, where a short line ends the run, this passes
    // over blank lines, so any number of them may separate two runs.
    if (!in.Number(time) || !in.Number(count))
        return false;
    in.SkipRestOfLine();
    return true;
}

}  // namespace dsims_run

// One call reads one run. The first two points fix the time step, and rows are added until a short
// line, a jump in time, the end of the file or kMaxPoints. A jump is noticed only after its row
// has been read, so that point is kept in the m_carried_ fields for the next call.
int CNistSTDFiles::ReadDsimsProfileBlock(CColumnStream& in, CVamasExp& header, CVamasBlock& block,
                                         bool first_of_file)
{
    (void)header;
    // A point carried over from the previous file must not start a run in this one.
    if (first_of_file)
        m_carried_pending = false;
    double t0 = 0.0, c0 = 0.0, t1 = 0.0, c1 = 0.0, increment = 0.0;
    // Two points at the same time give no step to test later rows against, so such a pair is
    // dropped and the next two points are tried.
    do {
        if (m_carried_pending) {
            t0 = m_carried_time;
            c0 = m_carried_count;
            m_carried_pending = false;
        } else if (!dsims_run::ReadFirstPoint(in, t0, c0)) {
            // ReadColumnFile turns a line number above 0 into a note; the blocks read before it
            // are kept.
            m_dsims_stop_line = in.NextTextLine();
            return kNoBlock;
        }
        if (!dsims_run::ReadFirstPoint(in, t1, c1)) {
            m_dsims_stop_line = in.NextTextLine();
            return kNoBlock;
        }
        increment = t1 - t0;
    } while (std::fabs(increment) <= 1e-20);

    std::vector<double> times{t0, t1}, counts{c0, c1};
    int result = kFileEnded;
    std::string_view line;
    while (static_cast<int>(times.size()) < kMaxPoints) {
        if (!in.Line(line)) {
            result = kFileEnded;
            break;
        }
        if (line.size() < 2) {
            result = kMoreBlocks;
            break;
        }
        double t = 0.0, c = 0.0;
        if (!dsims_run::ReadProfilePoint(line, t, c))
            return Fail(in, "it is not an etch time and a count (separated by white space or a comma)");
        // A row may be off its expected time by one step at most. With step 2 and last time 10,
        // the expected time is 12: 10 to 14 continue the run, while 0.5 is off by 11.5 and starts
        // a new one.
        if (std::fabs(t - (times.back() + increment)) > std::fabs(increment)) {
            m_carried_time = t;
            m_carried_count = c;
            m_carried_pending = true;
            result = kMoreBlocks;
            break;
        }
        times.push_back(t);
        counts.push_back(c);
    }
    // A run at the most a block holds ends there; the next run starts behind it.
    if (static_cast<int>(times.size()) >= kMaxPoints)
        result = kMoreBlocks;

    const int n = static_cast<int>(times.size());
    const std::vector<double*> variables = dsims::SetupProfileBlock(block, n, 1.0);
    if (static_cast<int>(variables.size()) != dsims::kProfileVariables)
        return kFailed;
    block.SetActiveVariableIndex(0);
    block.SetAbscissaLabel("Cycles");
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetAnalyserMode(0);
    block.SetSourceEnergy(0.0);
    // The abscissa just numbers the points 0, 1, 2 and so on; the real etch times are stored as an
    // ordinate.
    block.SetAbscissaStart(0.0);
    block.SetAbscissaIncrement(1.0);
    // A provisional value: SetDsimsCycleTimes overwrites both cycle ordinates with times taken
    // from the etch times of the file's runs.
    const double cycle = m_number_of_scans * m_dwell_time;
    for (int j = 0; j < n; ++j) {
        variables[dsims::kCounts][j] = counts[static_cast<std::size_t>(j)];
        variables[dsims::kEtchTime][j] = times[static_cast<std::size_t>(j)];
        variables[dsims::kCycleEtchTime][j] = cycle;
        variables[dsims::kCycleCollectionTime][j] = cycle;
    }
    return result;
}

// A block's time is the start of the next block minus its own start; the last block uses the first
// block's second point. With starts 0, 1 and 3 and a second point at 6, the times are 1, 2 and 3,
// which add up to the full cycle of 6. An empty range returns 1, a range outside blocks 0.
int CNistSTDFiles::SetDsimsCycleTimes(CVamasExp& header, std::vector<CVamasBlock>& blocks, int first, int last) const
{
    (void)header;
    if (first < 0)
        return 0;
    if (last < first)
        return 1;
    if (last >= static_cast<int>(blocks.size()))
        return 0;
    // Etch time k of a block, when it has one.
    auto etch = [&](int slot, int k, double& value) {
        int count = 0;
        const double* values = nullptr;
        const CVamasBlock& block = blocks[static_cast<std::size_t>(slot)];
        if (!block.GetOrdinateArray(dsims::kEtchTime, count, values) || values == nullptr || count <= k)
            return false;
        value = values[k];
        return true;
    };
    std::vector<double> cycle(static_cast<std::size_t>(last - first + 1), 0.0);
    for (int i = first; i <= last; ++i) {
        double a = 0.0, b = 0.0;
        const bool known = i < last ? etch(i + 1, 0, b) && etch(i, 0, a) : etch(first, 1, b) && etch(i, 0, a);
        cycle[static_cast<std::size_t>(i - first)] = known ? b - a : 0.0;
    }
    for (int i = first; i <= last; ++i) {
        const double time = cycle[static_cast<std::size_t>(i - first)];
        CVamasBlock& block = blocks[static_cast<std::size_t>(i)];
        for (int v : {static_cast<int>(dsims::kCycleEtchTime), static_cast<int>(dsims::kCycleCollectionTime),
                      static_cast<int>(dsims::kCounts)}) {
            // Rates become counts only with m_counts_per_second set: 200 per second over 0.5 gives
            // 100.
            if (v == dsims::kCounts && !m_counts_per_second)
                continue;
            int count = 0;
            double* values = nullptr;
            if (!block.GetOrdinateArray(v, count, values) || values == nullptr)
                continue;
            for (int j = 0; j < count; ++j)
                values[j] = v == dsims::kCounts ? values[j] * time : time;
        }
    }
    return 1;
}

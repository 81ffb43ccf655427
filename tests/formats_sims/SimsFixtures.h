// Fixtures of the SIMS reader tests: byte-built list files from a small
// linear congruential generator (tests/tools/sims_list_reference.py builds
// the same events for its numpy sums), and block helpers.
#pragma once

#include "convert/ConvertFixtures.h"
#include "formats/ByteReader.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simstest {

class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : m_state(seed) {}
    int Next(int modulus)
    {
        m_state = (m_state * 1103515245u + 12345u) % (1ull << 31);
        return static_cast<int>((m_state >> 8) % static_cast<std::uint64_t>(modulus));
    }

private:
    std::uint64_t m_state;
};

inline void PutU32(std::string& out, std::uint32_t v)
{
    unsigned char b[4];
    qx::StoreUInt32(b, v, false);
    out.append(reinterpret_cast<const char*>(b), 4);
}

inline std::string GrdRecord(std::uint32_t scan, std::uint32_t x, std::uint32_t y, std::uint32_t t)
{
    std::string r;
    for (std::uint32_t v : {scan, 0xDEADBEEFu, x, y, t})
        PutU32(r, v);
    return r;
}

// 200 records on a 4 x 4 map: scans 0..5, time bins 1..40.
inline std::string GrdFixture()
{
    Lcg g(7);
    std::string out;
    for (int i = 0; i < 200; ++i) {
        const int scan = g.Next(6), x = g.Next(4), y = g.Next(4), t = 1 + g.Next(40);
        out += GrdRecord(scan, x, y, t);
    }
    return out;
}

inline std::string LstHeader(const std::string& raster_line, const std::string& cycles_line)
{
    return "Kore ToF list\n#cmline0=" + raster_line + "\n#cmline1=" + cycles_line + "\n[DATA]\n";
}

// 600 words: cycle markers, time bins 1..40, and out-of-range words.
inline std::string LstFixtureWords()
{
    Lcg g(11);
    std::string out;
    for (int i = 0; i < 600; ++i) {
        const int v = g.Next(50);
        const std::int32_t w = v < 8 ? 0 : v == 8 ? 2000000 : v == 9 ? -3 : v - 9;
        PutU32(out, static_cast<std::uint32_t>(w));
    }
    return out;
}

inline std::vector<double> Values(const CVamasBlock& block, int variable = 0)
{
    int count = 0;
    const double* v = nullptr;
    if (!block.GetOrdinateArray(variable, count, v) || v == nullptr)
        return {};
    return std::vector<double>(v, v + count);
}

inline void AddRegion(CVamasBlock& block, const std::string& name, double start, double end)
{
    CQuantRegion region;
    region.SetName(name);
    region.SetParameter(2, start);
    region.SetParameter(3, end);
    block.AddRegion(region);
}

inline double Parameter(CVamasBlock& block, const std::string& label)
{
    e_units units = kUnitsDimensionless;
    double value = -1.0;
    block.GetAdditionalParameter(label, units, value);
    return value;
}

}  // namespace simstest

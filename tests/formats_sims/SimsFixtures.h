// Fixtures of the SIMS reader tests: byte-built list files from a small
// linear congruential generator (tests/tools/sims_list_reference.py builds
// the same events for its numpy sums), and block helpers.
#pragma once

#include "convert/ConvertFixtures.h"
#include "formats/ByteReader.h"
#include "images/ImageZoneMap.h"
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

// The 4656-byte XYT header: record type, raster side, event flag.
inline std::string XytHeader(std::int32_t type, std::int32_t side, bool events)
{
    std::string h(4656, '\0');
    unsigned char b[4];
    qx::StoreUInt32(b, static_cast<std::uint32_t>(type), false);
    h.replace(0, 4, reinterpret_cast<const char*>(b), 4);
    qx::StoreUInt32(b, static_cast<std::uint32_t>(side), false);
    h.replace(128, 4, reinterpret_cast<const char*>(b), 4);
    h[180] = events ? 1 : 0;
    return h;
}

struct Event {
    std::int32_t bin;
    std::uint16_t count;
};

// An ".xtspc" file: 12 header words, N pixel entries (int64 offset, int64
// length), then each pixel's 6-byte records; `extra` bytes follow a pixel's
// records inside its length.
inline std::string Xtspc(const std::vector<std::vector<Event>>& pixels, int extra = 0, int count = -1)
{
    std::string header;
    for (int w = 0; w < 12; ++w)
        PutU32(header, w == 10 ? static_cast<std::uint32_t>(count < 0 ? static_cast<int>(pixels.size()) : count) : 7u);
    std::string table, records;
    const std::size_t start = 48 + 16 * pixels.size();
    for (const auto& events : pixels) {
        const std::size_t offset = start + records.size();
        for (const Event& e : events) {
            PutU32(records, static_cast<std::uint32_t>(e.bin));
            records.push_back(static_cast<char>(e.count & 0xFF));
            records.push_back(static_cast<char>(e.count >> 8));
        }
        records.append(static_cast<std::size_t>(extra), '\0');
        const std::size_t length = events.size() * 6 + static_cast<std::size_t>(extra);
        PutU32(table, static_cast<std::uint32_t>(offset));
        PutU32(table, 0xFFFF0000u);  // high words are not used
        PutU32(table, static_cast<std::uint32_t>(length));
        PutU32(table, 0u);
    }
    return header + table + records;
}

// The application's image zone map, which the LUT operations read, as the
// false-colour display would leave it, for one scope.
class ZoneMapScope {
public:
    ZoneMapScope(int width, int height, std::vector<int> labels)
    {
        CImageZoneMap& map = CImageZoneMap::Instance();
        map.m_width = width;
        map.m_height = height;
        map.m_labels = std::move(labels);
    }
    ~ZoneMapScope() { CImageZoneMap::Instance().Forget(); }
    ZoneMapScope(const ZoneMapScope&) = delete;
    ZoneMapScope& operator=(const ZoneMapScope&) = delete;
};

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
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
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

// Builds small MultiPak files from header lines and directory entries, in
// either byte order, for the reader tests.
#pragma once

#include "formats/ByteReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace phitest {

struct Entry {
    int kind = 1;
    int region = 1;
    int a = 0, b = 1, c = 1;
    std::string type = "f8";
    std::vector<double> values;  // as stored, in file order
    int p0 = 0, p12 = 0;
};

inline void AppendValue(std::string& out, const std::string& type, double v, bool be)
{
    unsigned char bytes[8] = {};
    if (type == "f8") {
        qx::StoreFloat64(bytes, v, be);
        out.append(reinterpret_cast<const char*>(bytes), 8);
    } else if (type == "f4") {
        const float f = static_cast<float>(v);
        std::uint32_t raw = 0;
        std::memcpy(&raw, &f, 4);
        qx::StoreUInt32(bytes, raw, be);
        out.append(reinterpret_cast<const char*>(bytes), 4);
    } else if (type == "u4") {
        qx::StoreUInt32(bytes, static_cast<std::uint32_t>(v), be);
        out.append(reinterpret_cast<const char*>(bytes), 4);
    } else {
        out.push_back(static_cast<char>(static_cast<unsigned char>(v)));
    }
}

// The header lines (each ended by LF, then "EOFH"), the records, the
// trailer (T0) and the entries' values; `count` overrides N when not 0.
inline std::string Build(const std::vector<std::string>& lines, const std::vector<Entry>& entries, bool be = false,
                         int trailer0 = 0, int count = 0)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    out += "EOFH\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        unsigned char r[96] = {};
        auto put = [&](int offset, int value) { qx::StoreUInt32(r + offset, static_cast<std::uint32_t>(value), be); };
        put(0, e.p0);
        put(4, i == 0 ? (count != 0 ? count : static_cast<int>(entries.size())) : 0);
        put(12, e.p12);
        put(28, e.region);
        put(32, e.kind);
        put(36, e.a);
        put(40, e.b);
        put(44, e.c);
        std::memcpy(r + 88, e.type.data(), std::min<std::size_t>(2, e.type.size()));
        out.append(reinterpret_cast<const char*>(r), 96);
    }
    unsigned char trailer[16] = {};
    qx::StoreUInt32(trailer, static_cast<std::uint32_t>(trailer0), be);
    out.append(reinterpret_cast<const char*>(trailer), 16);
    for (const Entry& e : entries)
        for (double v : e.values)
            AppendValue(out, e.type, v, be);
    return out;
}

// A spectrum header: XPS, Al source, the given region definition lines.
inline std::vector<std::string> SpectrumHeader(const std::vector<std::string>& regions,
                                               const std::vector<std::string>& extra = {})
{
    std::vector<std::string> lines = {"SOFH", "Technique: XPS", "FileType:  SPECTRUM", "XraySource: Al 1486.6 mono",
                                      "NoSpectralReg: " + std::to_string(regions.size())};
    lines.insert(lines.end(), regions.begin(), regions.end());
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

// "SpectralRegDef:" with the name, points, step, first and last energy,
// dwell time and pass energy.
inline std::string Region(const std::string& name, int points, double step, double first, double last, double dwell,
                          double pass_energy, int z = 6)
{
    return "SpectralRegDef: 1 1 " + name + " " + std::to_string(z) + " " + std::to_string(points) + " " +
           std::to_string(step) + " " + std::to_string(first) + " " + std::to_string(last) + " 0 0 " +
           std::to_string(dwell) + " " + std::to_string(pass_energy) + " AREA";
}

}  // namespace phitest

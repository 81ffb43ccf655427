// Galactic SPC files built byte by byte from the published layout: the
// 512-byte header, subfile headers and Y values as int32 or float.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace simstest {

// Builds the parts of an SPC file as byte strings, which a test joins in file order: header, X
// values if the flag 0x80 is set, then a subfile header and Y values for each subfile. Nothing
// ties the declared point and subfile counts to the data that follow, so a test must match them
// itself or can make them disagree on purpose.
struct SpcSpec {
    std::uint8_t flags = 0;
    std::int8_t exponent = 16;
    int points = 4;
    double first_x = 4000.0, last_x = 400.0;
    int subfiles = 1;
    std::uint8_t x_type = 1, y_type = 2;
    std::string memo = "sample\r\nline";
    std::string resolution = "4 cm-1";
    std::string labels;
    std::uint32_t date = 0;
};

// Overwrites bytes in place and never grows the string, so it must already reach at + sizeof(T).
// Callers name T to fix the width written.
template <class T>
inline void Put(std::string& out, std::size_t at, T v)
{
    std::memcpy(&out[at], &v, sizeof(T));  // the test hosts are little-endian
}

// The texts overwrite bytes without moving the later fields as long as they fit: the memo has 130
// bytes from 88 before the labels start at 218.
inline std::string SpcHeaderBytes(const SpcSpec& s)
{
    std::string h(512, '\0');
    h[0] = static_cast<char>(s.flags);
    h[1] = 0x4B;
    h[3] = static_cast<char>(s.exponent);
    Put<std::int32_t>(h, 4, s.points);
    Put<double>(h, 8, s.first_x);
    Put<double>(h, 16, s.last_x);
    Put<std::int32_t>(h, 24, s.subfiles);
    h[28] = static_cast<char>(s.x_type);
    h[29] = static_cast<char>(s.y_type);
    h.replace(36, s.resolution.size(), s.resolution);
    h.replace(88, s.memo.size(), s.memo);
    h.replace(218, s.labels.size(), s.labels);
    Put<std::uint32_t>(h, 32, s.date);
    return h;
}

inline std::string SubHeader(float z, float next_z, int points)
{
    std::string h(32, '\0');
    Put<float>(h, 4, z);
    Put<float>(h, 8, next_z);
    Put<std::int32_t>(h, 16, points);
    return h;
}

inline std::string IntY(const std::vector<std::int32_t>& v)
{
    // Sized in advance because Put only overwrites.
    std::string out(4 * v.size(), '\0');
    for (std::size_t i = 0; i < v.size(); ++i)
        Put<std::int32_t>(out, 4 * i, v[i]);
    return out;
}

inline std::string FloatValues(const std::vector<float>& v)
{
    std::string out(4 * v.size(), '\0');
    for (std::size_t i = 0; i < v.size(); ++i)
        Put<float>(out, 4 * i, v[i]);
    return out;
}

}  // namespace simstest

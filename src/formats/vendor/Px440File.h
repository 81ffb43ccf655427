// Px440 data-system files (".mpa"): a 1024-byte header holding up to 20
// region records, then per scan a 200-byte record and the packed 16-bit
// counts of every region. Each region of each scan becomes one block; the
// scans' etch times are the experimental variable.
#pragma once

#include "platform/Reporter.h"
#include <cstdint>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasExp;

namespace qx {
class CByteReader;
}

class CPx440File {
public:
    explicit CPx440File(qx::IReporter& reporter) : m_reporter(reporter) {}
    virtual ~CPx440File() = default;

    // Converts the file into one with ".vms" in place of its four-character
    // extension, whose path then replaces `path`. 1 on success; 0 with a
    // message for a file that cannot be read, is damaged or holds no data,
    // or when the output cannot be written (`path` unchanged).
    int Convert(std::string& path);

    // Reads the whole file from `in` into blocks and writes them; 1 or 0 as
    // Convert. Throws nothing; `path` is the input's path on entry.
    int ReadScans(qx::CByteReader& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, std::string& path);

    // Two little-endian 16-bit words, the first the most significant half.
    static std::int32_t JoinWords(std::uint32_t little_endian_value);
    // Mantissa bits 0-10, exponent bits 11-14, sign bit 15.
    static double DecodeCount(std::uint16_t word);

    static constexpr std::size_t kHeaderSize = 1024;
    static constexpr std::size_t kScanRecordSize = 200;
    static constexpr int kMaxRegions = 20;
    static constexpr std::size_t kMaxBlocks = 40000;

private:
    qx::IReporter& m_reporter;  // tells and asks the person
};

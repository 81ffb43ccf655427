// Time-to-digital converter spectra (".tdc") and the ".bin" entry.
#include "formats/standard/BinaryFile.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/ConversionFailure.h"
#include "formats/ByteReader.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kDescriptionAt = 746;
constexpr std::size_t kDescriptionSize = 64;
constexpr std::size_t kDataSearchFrom = 874;
constexpr std::size_t kProbeWords = 256;

std::int32_t Word(const unsigned char* p)
{
    return static_cast<std::int32_t>(qx::LoadUInt32(p, false));
}

// A description field: text up to its first zero byte. Line ends would
// split the written comment line, so they become blanks.
std::string Description(const unsigned char* field)
{
    std::size_t n = 0;
    while (n < kDescriptionSize && field[n] != 0)
        ++n;
    std::string text(reinterpret_cast<const char*>(field), n);
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The candidates from `from` to before `to`, over a window of the file
// that starts at offset `base` and holds every candidate's probe.
std::int64_t SearchWindow(const unsigned char* window, std::size_t base, std::size_t from, std::size_t to,
                          std::int64_t length)
{
    // The first test, |word - length| < 2 p, asks for a word strictly
    // between length - 2 p and length + 2 p, so the word's top byte (read as
    // signed) lies between those bounds shifted right by 24. A block of
    // candidates is passed over when none of their top bytes does, against
    // the bounds of the last of them, which are the loosest; the test over a
    // block is one the compiler turns into vector code.
    constexpr std::size_t kBlock = 64;
    std::size_t p = from;
    std::size_t checked_to = p;  // candidates below this take the full test
    while (p < to) {
        if (p >= checked_to && p + kBlock <= to) {
            const std::int64_t q = static_cast<std::int64_t>(p + kBlock - 1);
            const std::int64_t lower = length - 2 * q, upper = length + 2 * q;
            if (lower >= (std::int64_t{1} << 31)) {
                // No 32-bit word lies above the lower bound: on to where one may.
                p = static_cast<std::size_t>((length - (std::int64_t{1} << 31)) / 2 + 1) - (kBlock - 1);
                continue;
            }
            const std::int64_t low_top = lower < -(std::int64_t{1} << 31) ? -128 : lower >> 24;
            const std::int64_t high_top = upper - 1 >= (std::int64_t{1} << 31) ? 127 : (upper - 1) >> 24;
            if (low_top > -128 || high_top < 127) {
                // Top bytes as unsigned (sign bit flipped) within [low_byte, low_byte + span].
                const auto low_byte = static_cast<unsigned char>(low_top + 128);
                const auto span = static_cast<unsigned char>(high_top - low_top);
                const unsigned char* top = window + (p - base) + 3;
                unsigned char any = 0;
                for (std::size_t k = 0; k < kBlock; ++k)
                    any |= static_cast<unsigned char>(static_cast<unsigned char>((top[k] ^ 0x80) - low_byte) <= span);
                if (any == 0) {
                    p += kBlock;
                    continue;
                }
            }
            checked_to = p + kBlock;
        }
        const unsigned char* w = window + (p - base);
        const std::int64_t first = Word(w);
        const std::int64_t distance = first > length ? first - length : length - first;
        if (distance < 2 * static_cast<std::int64_t>(p)) {
            bool increasing = true;
            std::int32_t previous = Word(w + 4);
            for (std::size_t i = 3; i < kProbeWords && increasing; i += 2) {
                const std::int32_t bin = Word(w + 4 * i);
                increasing = previous < bin;
                previous = bin;
            }
            if (increasing)
                return static_cast<std::int64_t>(p);
        }
        ++p;
    }
    return -1;
}

// Fetches `length` bytes of the file from `offset` on (valid until the next
// fetch); null when the file does not hold them.
using Fetch = std::function<const unsigned char*(std::size_t offset, std::size_t length)>;

// Bytes a fetch of the search or of the records takes at once.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// The data section's offset, or -1: the file is searched a chunk at a time.
std::int64_t FindDataSection(std::size_t size, const Fetch& fetch)
{
    const std::size_t probe = kProbeWords * 4;
    if (size < kDataSearchFrom + probe)
        return -1;
    const std::size_t end = size - probe + 1;  // no candidate from here on
    for (std::size_t base = kDataSearchFrom; base < end; base += kChunk) {
        const std::size_t to = std::min(base + kChunk, end);
        const unsigned char* window = fetch(base, to - 1 + probe - base);
        if (window == nullptr)
            return -1;
        const std::int64_t found = SearchWindow(window, base, base, to, static_cast<std::int64_t>(size));
        if (found >= 0)
            return found;
    }
    return -1;
}

}  // namespace

bool CBinaryFile::LoadFile(const std::string& path, std::unique_ptr<unsigned char[]>& bytes, std::size_t& size)
{
    bytes.reset();
    size = 0;
    // Only a regular file has a length to read: a folder reports a huge one
    // and a pipe would block.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        size = static_cast<std::size_t>(length);
        bytes.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
        ok = bytes != nullptr && std::fread(bytes.get(), 1, size, file) == size;
    }
    std::fclose(file);
    if (!ok) {
        bytes.reset();
        size = 0;
    }
    return ok;
}

std::int64_t CBinaryFile::FindTdcDataSection(const unsigned char* bytes, std::size_t size)
{
    // Every candidate is tested on the 256 words behind it; within the last
    // 1,024 bytes no full probe remains and no candidate passes.
    const std::size_t probe = kProbeWords * 4;
    if (size < kDataSearchFrom + probe)
        return -1;
    return SearchWindow(bytes, 0, kDataSearchFrom, size - probe + 1, static_cast<std::int64_t>(size));
}

bool CBinaryFile::ReadTdcSpectrumFromFile(const std::string& path, CVamasExp& header, CVamasBlock& block,
                                          std::string* why)
{
    // The file is read a chunk at a time: searched and summed while its
    // bytes are still in the cache, never held whole.
    if (why != nullptr)
        *why = "it cannot be opened or read";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file);
    if (length < 0)
        return false;
    std::vector<unsigned char> buffer;
    const Fetch fetch = [&](std::size_t offset, std::size_t n) -> const unsigned char* {
        if (offset + n > static_cast<std::size_t>(length) || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0)
            return nullptr;
        buffer.resize(n);
        return std::fread(buffer.data(), 1, n, file) == n ? buffer.data() : nullptr;
    };
    return ReadTdcSpectrum(static_cast<std::size_t>(length), fetch, path, header, block, why);
}

int CBinaryFile::ConvertTdc(std::string& conversion)
{
    if (conversion.empty())
        return 0;
    try {
        CVamasExp header;
        std::vector<CVamasBlock> blocks(1);
        std::string why;
        if (!ReadTdcSpectrumFromFile(conversion, header, blocks[0], &why))
            return standard_formats::TellFailure(m_reporter, conversion, why);
        const std::string output = conversion + ".vms";
        if (CVamasExp::WriteFile(output, header, 1, blocks, -1) == 0)
            return 0;
        if (!why.empty())
            TellConversionNote(m_reporter, conversion, why);
        conversion = output;
        return 1;
    } catch (const std::exception&) {
        m_reporter.Warn("System : Unknown error");
        return 0;
    }
}

int CBinaryFile::ConvertBin(std::string& /*conversion*/)
{
    return 0;
}

int CBinaryFile::ScanDataTagFile(std::string& conversion)
{
    if (conversion.empty())
        return 0;
    std::FILE* file = std::fopen(conversion.c_str(), "rb");
    if (file == nullptr)
        return 1;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    static constexpr unsigned char kTag[] = {'D', 'A', 'T', 'A', 0};
    unsigned char window[8] = {};
    std::size_t filled = 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (filled == sizeof window) {
            std::memmove(window, window + 1, sizeof window - 1);
            --filled;
        }
        window[filled++] = static_cast<unsigned char>(c);
        if (filled == sizeof window && std::memcmp(window, kTag, sizeof kTag) == 0) {
            // The two words behind the tag are read and not kept.
            unsigned char words[8];
            const std::size_t read = std::fread(words, 1, sizeof words, file);
            static_cast<void>(read);
            break;
        }
    }
    return 1;
}

bool CBinaryFile::ReadTdcSpectrum(const unsigned char* bytes, std::size_t size, const std::string& conversion,
                                  CVamasExp& header, CVamasBlock& block, std::string* why)
{
    const Fetch fetch = [&](std::size_t offset, std::size_t n) -> const unsigned char* {
        return offset + n <= size ? bytes + offset : nullptr;
    };
    return ReadTdcSpectrum(size, fetch, conversion, header, block, why);
}

bool CBinaryFile::ReadTdcSpectrum(std::size_t size, const Fetch& fetch, const std::string& conversion,
                                  CVamasExp& header, CVamasBlock& block, std::string* why)
{
    const auto fail = [why](std::string reason) {
        if (why != nullptr)
            *why = std::move(reason);
        return false;
    };
    if (why != nullptr)
        why->clear();
    const std::int64_t data = FindDataSection(size, fetch);
    if (data < 0)
        return fail("no data section found after byte 874");
    const unsigned char* head = fetch(kDescriptionAt, 2 * kDescriptionSize);
    if (head == nullptr)
        return fail("it cannot be read");
    const std::string first = Description(head);
    const std::string second = Description(head + kDescriptionSize);
    const unsigned char* at = fetch(static_cast<std::size_t>(data), 4);
    if (at == nullptr)
        return fail("it cannot be read");
    const std::int32_t word = Word(at);
    const std::int64_t records = word / 4;
    if (records > kTimeBins)
        return fail("the data section at byte " + std::to_string(data) + " declares " + std::to_string(records) +
                    " records, more than 2,000,000");

    // Records in file order, as far as the file holds them; a bin that does
    // not move forward is skipped.
    std::vector<double> bins(kTimeBins, 0.0);
    const std::size_t start = static_cast<std::size_t>(data) + 4;
    const std::int64_t available = static_cast<std::int64_t>((size - start) / 8);
    const std::int64_t count = std::max<std::int64_t>(0, std::min(records, available));
    std::int32_t last = -1, top = 0;
    constexpr std::int64_t kChunkRecords = static_cast<std::int64_t>(kChunk / 8);
    for (std::int64_t r0 = 0; r0 < count; r0 += kChunkRecords) {
        const std::int64_t n = std::min(kChunkRecords, count - r0);
        const unsigned char* chunk = fetch(start + 8 * static_cast<std::size_t>(r0), 8 * static_cast<std::size_t>(n));
        if (chunk == nullptr)
            return fail("it cannot be read");
        for (std::int64_t r = 0; r < n; ++r) {
            const unsigned char* record = chunk + 8 * static_cast<std::size_t>(r);
            const std::int32_t bin = Word(record);
            if (bin < 0 || bin >= kTimeBins || bin <= last)
                continue;
            bins[static_cast<std::size_t>(bin)] += Word(record + 4);
            top = std::max(top, bin);
            last = bin;
        }
    }

    if (!first.empty())
        header.AddCommentLine("FileDesc: " + first);
    if (!second.empty())
        header.AddCommentLine("FileDesc: " + second);
    header.AddCommentLine("EOFH");
    const std::size_t sep = qx::LastSeparator(conversion);
    block.SetBlockIdentifier(sep != std::string::npos && sep > 0 ? conversion.substr(sep + 1) : conversion);
    block.SetTechnique(kTechniqueSIMS);
    block.SetAbscissaStart(0.0);
    block.SetAbscissaIncrement(1.0);
    block.SetAbscissaLabel("Time Bin");
    block.SetAbscissaUnits(kUnitsSecond);
    block.SetSignalCollectionTime(1.0);
    block.SetSpeciesLabel("Time Spectrum");
    block.SetTransitionLabel(" ");
    block.SetAnalysisSourceLabel("Ion Gun");
    if (!first.empty())
        block.AddCommentLine(first);
    if (!second.empty())
        block.AddCommentLine(second);
    // A VAMAS block holds at least one variable: a spectrum without counts
    // above bin 0 has nothing to write.
    if (top <= 0)
        return fail("no record holds counts above time bin 0");
    block.SetNumberOfCorrespondingVariables(1);
    block.AllocateOrdinatesToFill(top + 1);
    int n = 0;
    double* values = nullptr;
    if (block.GetOrdinateArray(0, n, values) == 0 || values == nullptr || n != top + 1)
        return fail("there is not enough memory for its spectrum");
    std::copy(bins.begin(), bins.begin() + n, values);
    if (count < records && why != nullptr)
        *why = "the file ends after " + std::to_string(count) + " of the " + std::to_string(records) +
               " records its data section declares";
    return true;
}

// CInputFilter: members, reading the input and writing the output.
#include "convert/InputFilter.h"

#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// Largest text file a converter takes into memory.
constexpr std::uint64_t kMaxTextFile = 2ull << 30;

}  // namespace

CInputFilter::CInputFilter(CInputFilterSettings& settings) : m_settings(settings) {}

CInputFilter::~CInputFilter() = default;

int CInputFilter::ReadText(const std::string& path, std::size_t limit)
{
    m_text.clear();
    if (path.empty())
        return kNotConverted;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kNotConverted;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0)
        return kNotConverted;
    if (length < 1)
        return kNotThisFormat;
    if (static_cast<std::uint64_t>(length) > kMaxTextFile && limit > kMaxTextFile)
        return kNotConverted;
    const std::size_t size = static_cast<std::uint64_t>(length) < limit ? static_cast<std::size_t>(length) : limit;
    in.seekg(0, std::ios::beg);
    m_text.resize(size);
    in.read(m_text.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        m_text.clear();
        return kNotConverted;
    }
    return kConverted;
}

int CInputFilter::ReadLeadingLines(const std::string& path, std::size_t lines, std::size_t limit)
{
    m_text.clear();
    if (path.empty())
        return kNotConverted;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kNotConverted;
    constexpr std::size_t kChunk = 256 * 1024;
    std::size_t lf = 0, cr = 0;
    while (m_text.size() < limit && lf <= lines && cr <= lines) {
        const std::size_t old = m_text.size();
        const std::size_t want = std::min(kChunk, limit - old);
        m_text.resize(old + want);
        in.read(m_text.data() + old, static_cast<std::streamsize>(want));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        m_text.resize(old + got);
        for (std::size_t i = old; i < m_text.size(); ++i) {
            lf += m_text[i] == '\n';
            cr += m_text[i] == '\r';
        }
        if (got < want) {
            if (in.bad()) {
                m_text.clear();
                return kNotConverted;
            }
            break;
        }
    }
    return m_text.empty() ? kNotThisFormat : kConverted;
}

int CInputFilter::WriteMemberFile(std::string& path)
{
    const std::string output = path + ".vms";
    const int written = m_vamas_file->Write(output);
    m_vamas_file.reset();
    if (!written)
        return kNoVamas;
    path = output;
    return kConverted;
}

#include "formats/lab/LabStream.h"

#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"

#include <exception>
#include <fstream>
#include <iterator>

CLabStream::CLabStream(std::string bytes)
    : m_text(IsUtf16(bytes) ? DecodeUtf16(bytes) : std::move(bytes))
{
}

bool CLabStream::ReadFileBytes(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

const std::string& CLabStream::Next()
{
    if (m_failed)
        throw CLabStreamError();
    const std::size_t end = m_text.find('\n', m_pos);
    std::size_t length = end == std::string::npos ? std::string::npos : end - m_pos;
    if (length != std::string::npos && length > 0 && m_text[end - 1] == '\r')
        --length;
    if (end == std::string::npos || length > kMaxLine) {
        m_failed = true;
        m_pos = m_text.size();
        throw CLabStreamError();
    }
    m_line.assign(m_text, m_pos, length);
    m_pos = end + 1;
    return m_line;
}

CLabStream::Status CLabStream::TryNext(std::string& line)
{
    if (m_failed)
        return Status::kEnd;
    const std::size_t end = m_text.find('\n', m_pos);
    try {
        line = Next();
        return Status::kLine;
    } catch (const CLabStreamError&) {
        return end == std::string::npos ? Status::kEnd : Status::kTooLong;
    }
}

CLabStream::Status CLabStream::TryNumber(double& value)
{
    while (m_pos < m_text.size() && std::string_view(" \t\r\n\f\v").find(m_text[m_pos]) != std::string_view::npos)
        ++m_pos;
    if (m_failed || m_pos >= m_text.size())
        return Status::kEnd;
    std::size_t used = 0;
    if (!qx::ParseDoublePrefix(std::string_view(m_text).substr(m_pos), value, &used) || used == 0)
        return Status::kNotNumber;
    m_pos += used;
    return Status::kLine;
}

double CLabStream::Value()
{
    double v = 0.0;
    if (TryNumber(v) != Status::kLine || Remaining() == 0)
        throw CLabStreamError();
    return v;
}

bool CLabStream::NextBytes(std::size_t count, std::string& bytes)
{
    if (m_failed || count > m_text.size() - m_pos)
        return false;
    bytes.assign(m_text, m_pos, count);
    m_pos += count;
    return true;
}

bool CLabStream::NextChar(char& c)
{
    if (m_failed || m_pos >= m_text.size())
        return false;
    c = m_text[m_pos++];
    return true;
}

bool CLabStream::IsUtf16(const std::string& bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

std::string CLabStream::DecodeUtf16(const std::string& bytes)
{
    std::string text;
    if (bytes.size() < 2)
        return text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
    return text;
}

namespace lab {

int ReadWith(const char* path, const std::function<int(CLabStream&)>& parse, bool messages, OpenMissing missing,
             bool final_line_feed)
{
    if (path == nullptr)
        return 1;
    if (*path == 0)
        return 0;
    std::string bytes;
    if (!CLabStream::ReadFileBytes(path, bytes))
        return missing == OpenMissing::kSuccess ? 1 : 0;
    if (final_line_feed && !bytes.empty() && bytes.back() != '\n')
        bytes.push_back('\n');
    CLabStream in(std::move(bytes));
    try {
        return parse(in);
    } catch (const CLabStreamError&) {
        if (messages)
            qx::Desktop().Message("File : Input format error");
    } catch (const std::exception&) {
        if (messages)
            qx::Desktop().Message("System : Standard library error");
    }
    return 0;
}

}  // namespace lab

#include "formats/phi/PHITextReader.h"

#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kMaxTextLine = 2047;

}  // namespace

bool CPHITextReader::Open(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    m_text.assign(std::istreambuf_iterator<char>(in), {});
    m_pos = 0;
    m_format_error = false;
    return true;
}

bool CPHITextReader::OpenInput(const std::string& path)
{
    if (path.empty())
        return false;
    if (Open(path))
        return true;
    qx::Desktop().Message("Cannot open file : " + path);
    return false;
}

bool CPHITextReader::ReadLine(std::string& line)
{
    const std::size_t lf = m_text.find('\n', m_pos);
    if (lf == std::string::npos) {
        m_pos = m_text.size();
        return false;
    }
    std::size_t end = lf;
    if (end > m_pos && m_text[end - 1] == '\r')
        --end;
    if (end - m_pos > kMaxTextLine) {
        m_pos = m_text.size();
        return false;
    }
    line.assign(m_text, m_pos, end - m_pos);
    m_pos = lf + 1;
    return true;
}

bool CPHITextReader::ReadNumber(double& value)
{
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
        ++m_pos;
    std::size_t used = 0;
    const std::size_t length = std::min<std::size_t>(m_text.size() - m_pos, 64);
    if (m_pos >= m_text.size() || !qx::ParseDoublePrefix(std::string_view(m_text).substr(m_pos, length), value, &used)) {
        m_format_error = true;
        return false;
    }
    m_pos += used;
    return true;
}

bool CPHITextReader::ReadSequence(long long count, std::vector<double>* values)
{
    for (long long i = 0; i < count; ++i) {
        double value = 0.0;
        if (!ReadNumber(value))
            return false;
        if (values != nullptr)
            values->push_back(value);
    }
    std::string rest;
    return ReadLine(rest);
}

bool CPHITextReader::ReadValueLine(double& value)
{
    if (!ReadNumber(value))
        return false;
    std::string rest;
    return ReadLine(rest);
}

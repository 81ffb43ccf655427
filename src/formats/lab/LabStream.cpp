/*
 * Holds the whole text of a file in memory and hands it out as lines, numbers or raw bytes from
 * one shared position. The first fault is kept with its line number, and the reads refuse to go on
 * after it. ReadWith puts this together for a parser: it loads the file, runs the parser and turns
 * exceptions into a result of 0 and a message.
 */
#include "formats/lab/LabStream.h"

#include "platform/StringUtil.h"

#include <algorithm>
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

// The line returned is a member that the next call overwrites, so a caller that needs it longer
// must copy it.
const std::string& CLabStream::Next()
{
    if (m_failed)
        throw CLabStreamError();
    const std::size_t end = m_text.find('\n', m_pos);
    std::size_t length = end == std::string::npos ? std::string::npos : end - m_pos;
    // The carriage return goes before the length test, so 2047 characters followed by CR LF still
    // pass.
    if (length != std::string::npos && length > 0 && m_text[end - 1] == '\r')
        --length;
    if (end == std::string::npos || length > kMaxLine) {
        if (end != std::string::npos)
            Fail("the line is longer than 2047 characters", m_pos);
        else if (m_pos < m_text.size())
            Fail("the file ends inside this line", m_text.size() - 1);
        else
            Fail("the file ends before its data are complete", m_text.empty() ? 0 : m_text.size() - 1);
        // Moving to the end leaves nothing to read after the failure.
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
    // Looked up before Next, which moves the position; a failure with a line feed ahead can only
    // be a line too long. The stream has failed by then, so the next call gives kEnd.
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
    // On kNotNumber the position stays at the offending character, so Value can report its line.
    if (!qx::ParseDoublePrefix(std::string_view(m_text).substr(m_pos), value, &used) || used == 0)
        return Status::kNotNumber;
    m_pos += used;
    return Status::kLine;
}

double CLabStream::Value()
{
    double v = 0.0;
    const Status status = TryNumber(v);
    // A number that reaches the very end is refused, since "12" there might be the start of "125".
    if (status == Status::kNotNumber)
        Fail("a value is not a number", m_pos);
    else if (status != Status::kLine || Remaining() == 0)
        Fail("the file ends inside its values", m_text.empty() ? 0 : m_text.size() - 1);
    if (m_failed)
        throw CLabStreamError();
    return v;
}

void CLabStream::Fault(const std::string& fault)
{
    // After a line is read the position stands behind its line feed, so one step back lands on
    // that line again.
    Fail(fault, m_pos > 0 ? m_pos - 1 : 0);
    throw CLabStreamError();
}

void CLabStream::Fail(const std::string& fault, std::size_t at)
{
    // Later faults are ignored, so the report names the first cause.
    if (!m_failed) {
        m_fault = fault;
        m_fault_line = LineAt(at);
    }
    m_failed = true;
}

int CLabStream::LineAt(std::size_t at) const
{
    const std::size_t end = std::min(at, m_text.size());
    return static_cast<int>(std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(end), '\n')) + 1;
}

int CLabStream::LineNumber() const
{
    return LineAt(m_pos > 0 ? m_pos - 1 : 0);
}

std::string CLabStream::Failure(const std::string& what) const
{
    const int line = m_failed ? m_fault_line : LineNumber();
    // A fault passed in takes precedence; the recorded one is used only when none is given and the
    // stream has failed.
    const std::string fault = !what.empty() || !m_failed ? what : m_fault;
    return qx::Format("line %d: ", std::max(line, 1)) + fault;
}

bool CLabStream::EndLastLine()
{
    if (m_text.empty() || m_text.back() == '\n')
        return false;
    m_text.push_back('\n');
    m_added_line_feed = true;
    return true;
}

bool CLabStream::NextBytes(std::size_t count, std::string& bytes)
{
    // Comparing with what remains avoids the overflow that adding a huge count to the position
    // could cause.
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
    // Starts at 2 to pass the mark. The bytes 41 00 give "A", while 41 01 has a high byte and
    // gives "?".
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
    return text;
}

namespace lab {

int ReadWith(const char* path, const std::function<int(CLabStream&)>& parse, qx::IReporter* messages,
             OpenMissing missing, bool final_line_feed, std::string* failure)
{
    if (path == nullptr)
        return 1;
    if (*path == 0)
        return 0;
    std::string bytes;
    if (!CLabStream::ReadFileBytes(path, bytes))
        return missing == OpenMissing::kSuccess ? 1 : 0;
    CLabStream in(std::move(bytes));
    if (final_line_feed)
        in.EndLastLine();
    try {
        return parse(in);
    } catch (const CLabStreamError&) {
        // A parser may throw CLabStreamError itself without failing the stream; no fault is
        // recorded then, so a general text is used.
        if (failure != nullptr)
            *failure = in.Failure(in.Failed() ? std::string() : "the file does not read as expected");
        else if (messages != nullptr)
            messages->Warn("File : Input format error");
    } catch (const std::exception& e) {
        if (failure != nullptr)
            *failure = in.Failure(e.what());
        else if (messages != nullptr)
            messages->Warn("System : Standard library error");
    }
    return 0;
}

}  // namespace lab

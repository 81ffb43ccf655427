// Cuts a byte stream into text lines ended by CR LF, the command server's
// framing: a CR followed by LF ends the line, also after further CRs (CR CR
// LF); a CR followed by anything else is dropped and the byte after it kept;
// a line reaches at most `max_length`
// characters and is then cut there without a line end, the rest of it
// becoming the next line. Bytes that do not complete a line wait for more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class CLineAssembler {
public:
    static constexpr std::size_t kDefaultMaxLength = 10000;

    explicit CLineAssembler(std::size_t max_length = kDefaultMaxLength) : m_max(max_length ? max_length : 1) {}

    // Appends received bytes and returns the lines they complete, in order.
    std::vector<std::string> Feed(std::string_view bytes);
    // The bytes of the line not yet complete.
    const std::string& Pending() const { return m_line; }
    bool HasPending() const { return !m_line.empty() || m_after_cr; }

    // One line as it goes on the wire: its text, then CR LF.
    static std::string Frame(std::string_view text);

private:
    std::size_t m_max;
    std::string m_line;
    bool m_after_cr = false;
};

}  // namespace qx

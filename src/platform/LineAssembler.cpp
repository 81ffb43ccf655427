#include "platform/LineAssembler.h"

namespace qx {

std::vector<std::string> CLineAssembler::Feed(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (char c : bytes) {
        if (m_after_cr) {
            m_after_cr = false;
            if (c == '\n') {
                lines.push_back(std::move(m_line));
                m_line.clear();
                continue;
            }
            // CR followed by another byte: the CR is dropped, this byte kept;
            // a further CR may begin the line end (CR CR LF ends the line).
            if (c == '\r') {
                m_after_cr = true;
                continue;
            }
            m_line.push_back(c);
        } else if (c == '\r') {
            m_after_cr = true;
            continue;
        } else {
            m_line.push_back(c);
        }
        if (m_line.size() >= m_max) {
            lines.push_back(std::move(m_line));
            m_line.clear();
        }
    }
    return lines;
}

std::string CLineAssembler::Frame(std::string_view text)
{
    std::string out(text);
    out += "\r\n";
    return out;
}

}  // namespace qx

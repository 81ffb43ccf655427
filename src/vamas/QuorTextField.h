// A text field of the region and component lines of a block's own comment
// section, written between "(*" and "*)". The format has no escape, so a
// "*)" inside the text is written "* )" and the field is cut at 2048
// characters: the line then always reads back, within the reader's limit.
#pragma once

#include <string>
#include <string_view>

inline std::string QuorTextField(std::string_view text)
{
    constexpr std::size_t kMaxField = 2048;
    std::string out;
    out.reserve(text.size() < kMaxField ? text.size() : kMaxField);
    for (std::size_t i = 0; i < text.size() && out.size() < kMaxField; ++i) {
        out += text[i];
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == ')')
            out += ' ';
    }
    return out;
}

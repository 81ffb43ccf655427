/*
 * Turns a vector of tile formats into one numbered text and back. Reading loads the whole file,
 * then a single line reader is passed from the header to each section, so every format takes its
 * own lines from the shared position. Writing builds the complete text in memory before handing it
 * to the settings file writer.
 */
#include "shell/PageFormatFile.h"

#include "shell/TileSettingsFile.h"
#include "platform/StringUtil.h"
#include "tiles/TileFormat.h"
#include "tiles/TileFormatLines.h"

#include <fstream>
#include <iterator>

namespace {

// The number after `keyword` at the start of a trimmed, lower-cased line.
bool ReadNumber(const std::string& raw, const char* keyword, int& value)
{
    // The line is lower-cased but the keyword is not, so callers must pass the keyword in lower
    // case.
    const std::string line = qx::ToLower(qx::Trim(raw));
    if (!qx::StartsWith(line, keyword))
        return false;
    return qx::ParseIntPrefix(std::string_view(line).substr(std::char_traits<char>::length(keyword)), value);
}

}  // namespace

void CPageFormatFile::ReadText(const std::string& text, std::vector<CTileFormat>& formats)
{
    CTileFormatLines in(text);
    int count = 0;
    if (in.AtEnd())
        return;
    const std::string header = in.Next();
    if (header.size() > 1023 || !ReadNumber(header, "no. page formats:", count))
        return;
    // Each pass takes one line as a possible section header, so a line that is not one also uses
    // up a pass.
    for (int i = 0; i < count && !in.AtEnd(); ++i) {
        const std::string line = in.Next();
        if (line.size() > 1023)
            return;
        int k = 0;
        // The file counts from 1 and the vector from 0, so "Page Format:1" fills formats[0]. Read
        // draws on the same reader, and the next pass goes on from where it stopped.
        if (ReadNumber(line, "page format:", k) && k >= 1 && k <= static_cast<int>(formats.size()))
            formats[static_cast<std::size_t>(k - 1)].Read(in);
    }
}

void CPageFormatFile::Read(const std::string& path, std::vector<CTileFormat>& formats)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadText(text, formats);
}

std::string CPageFormatFile::Text(const std::vector<CTileFormat>& formats)
{
    std::string out = qx::Format("No. Page Formats:%d\r\n", static_cast<int>(formats.size()));
    for (std::size_t i = 0; i < formats.size(); ++i) {
        out += qx::Format("Page Format:%d\r\n", static_cast<int>(i + 1));
        std::string section;
        formats[i].Write(section);
        // The format's lines end in a line feed; the file's in CR LF.
        for (const char c : section) {
            if (c == '\n')
                out += '\r';
            out += c;
        }
    }
    return out;
}

bool CPageFormatFile::Write(const std::string& path, const std::vector<CTileFormat>& formats)
{
    return CTileSettingsFile::WriteText(path, Text(formats));
}

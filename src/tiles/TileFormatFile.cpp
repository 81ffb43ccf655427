// CTileFormatFile: the frame of a tile-format file around the tile sections.
#include "tiles/TileFormatFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/ConfinedRead.h"
#include "platform/StringUtil.h"
#include "tiles/TileFormatLines.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::string CTileFormatFile::Format() const
{
    // The leading 2 is the header number that Parse requires before it takes the two sizes.
    std::string out = qx::Format("2 %d %d\n", m_picture_width, m_picture_height);
    out += "Vamas File:\t\t" + m_vamas_path + "\n";
    out += qx::Format("no_tiles:\t\t%d\n", static_cast<int>(m_tiles.size()));
    for (const CTileDisplay& tile : m_tiles)
        tile.WriteTileFormat(out);
    m_format.Write(out);
    return out;
}

bool CTileFormatFile::Write(const std::string& path) const
{
    const std::string text = Format();
    std::string crlf;
    // The spare sixteenth covers one added CR per 16 characters; shorter lines only make the
    // string grow.
    crlf.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open())
        return false;
    writer.Write(crlf);
    return writer.Commit();
}

bool CTileFormatFile::Parse(const std::string& text, int block_count, std::vector<std::string>* messages)
{
    // The reads below must keep the order in which Format writes, since each takes the next line.
    CTileFormatLines in(text);
    const std::string header = in.Next();
    int kind = 0, width = 0, height = 0;
    const int fields = qx::Scan(header.c_str(), "%d %d %d", &kind, &width, &height);
    // Only the first number is required. With another header number, or fewer than three fields,
    // the present picture size stays and reading goes on.
    if (fields < 1)
        return false;
    if (kind == 2 && fields == 3) {
        // The sizes are taken together or not at all: 6000 x 400 changes neither.
        if (width >= 32 && width <= 5120 && height >= 32 && height <= 5120) {
            m_picture_width = width;
            m_picture_height = height;
        } else if (messages) {
            messages->push_back("picture size out of range; kept");
        }
    }
    // A fresh string, so that the path of an earlier read does not survive a line that yields
    // none.
    std::string vamas;
    CTileDisplay::ParseStringLine(in.Next(), vamas);
    m_vamas_path = vamas;
    int count = 0;
    // Checked before the resize, so that the text cannot ask for more than kMaxTiles tiles. The
    // size and path read above stay changed when this fails.
    if (qx::Scan(in.Next().c_str(), "no_tiles: %d", &count) != 1 || count < 0 || count > kMaxTiles)
        return false;
    m_tiles.resize(static_cast<std::size_t>(count));
    for (CTileDisplay& tile : m_tiles)
        tile.ReadTileFormat(in, block_count, messages);
    // An incomplete format is reported but does not fail the read; the tiles are already in place.
    if (!m_format.Read(in) && messages)
        messages->push_back("the page tile format is incomplete");
    return true;
}

bool CTileFormatFile::Read(const std::string& path, int block_count, std::vector<std::string>* messages)
{
    // Far above any page a view can hold in memory: a larger file would
    // only exhaust it.
    constexpr std::uintmax_t kMaxBytes = 1ull << 30;
    std::error_code error;
    // With an error code this does not throw; when the size cannot be had, opening the file
    // decides.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kMaxBytes) {
        if (messages)
            messages->push_back("not a tile-format file: " + path + " is too large");
        return false;
    }
    const qx::CConfinedRead source(path);
    std::ifstream file(source.Path(), std::ios::binary);
    if (!file) {
        if (messages)
            messages->push_back("cannot open " + path);
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    return Parse(content.str(), block_count, messages);
}

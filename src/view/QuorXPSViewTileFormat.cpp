/*
 * Moves tile formats between files on disk and the view's tile list and page format. Both readers
 * fill a separate CTileFormatFile first and adopt it only after a successful read, so a failed
 * read leaves the view's tiles alone. After adoption the page count, labels, layout and ranges are
 * worked out again, and tile 0 becomes active. One reader keeps the blocks each tile arrives with,
 * while the other deals the current file's blocks out to the tiles.
 */
#include "view/QuorXPSView.h"

#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "tiles/TileFormatFile.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"

#include <algorithm>

namespace {
// Zooms a tile to its present interval again with the intensity refitted.
void RezoomTileOrdinate(CTileDisplay& tile, CVamasFile* file, qx::CDrawContext* dc)
{
    tile.StepAbscissa(file, dc, 0.0, 1, 0, 0.1, 0, 1, 0);
}

}  // namespace

// Fills in and file for both readers. It returns false before touching in when there is no
// document, no VAMAS file or no path.
bool CQuorXPSView::ReadTffForView(const std::string& path, CVamasFile*& file, CTileFormatFile& in,
                                  std::vector<std::string>* messages)
{
    if (!m_view_document || !GetVamasFile(file) || path.empty())
        return false;
    // The sections are read over the view's own tiles and page format, so
    // that rows an older file lacks and members outside the sections keep
    // their values; tiles beyond the view's count start from defaults.
    in.m_tiles = m_tiles;
    in.m_format = m_page_format;
    // The picture size of the clipboard copies travels with the file.
    in.m_picture_width = ClipboardImageWidth;
    in.m_picture_height = ClipboardImageHeight;
    const bool read = in.Read(path, file->GetNumberOfBlocks(), messages);
    ClipboardImageWidth = in.m_picture_width;
    ClipboardImageHeight = in.m_picture_height;
    return read;
}

// Moves the tiles out of in, so the caller must not use in.m_tiles afterwards. The page count
// comes last because it depends on both the new tiles and the new format.
void CQuorXPSView::AdoptTileFormatFile(CTileFormatFile& in)
{
    m_tiles = std::move(in.m_tiles);
    m_page_format = in.m_format;
    UpdatePageCountForTiles();
}

void CQuorXPSView::UpdatePageCountForTiles()
{
    const int page_tiles = static_cast<int>(
        std::count_if(m_tiles.begin(), m_tiles.end(), [](const CTileDisplay& t) { return t.m_parent_tile_index < 0; }));
    const int per_page = m_page_format.GetTileCount();
    // Rounds up, so a partly filled page still counts: 7 page tiles at 4 a page give (7 + 3) / 4 =
    // 2. Inset tiles take no place on a page and are not counted. A format with no tiles per page
    // avoids the division by zero.
    SetPageCount(per_page > 0 ? (page_tiles + per_page - 1) / per_page : page_tiles + 1);
}

bool CQuorXPSView::WriteTileFormatFile(const std::string& path)
{
    if (path.empty() || !m_view_document)
        return false;
    CTileFormatFile out;
    // The document's path is stored so that ReadTileFormatFile can tell later whether the format
    // belongs to another file.
    out.m_vamas_path = m_view_document->GetPathName();
    out.m_picture_width = ClipboardImageWidth;
    out.m_picture_height = ClipboardImageHeight;
    out.m_tiles = m_tiles;
    out.m_format = m_page_format;
    return out.Write(path);
}

// The rescale argument holds as given for a side file, or when ask is set and the paths match.
// With ask set and differing paths the user's answer replaces it, and with ask off it becomes
// true.
bool CQuorXPSView::ReadTileFormatFile(const std::string& path, bool ask, bool rescale, bool side_file,
                                      std::vector<std::string>* messages)
{
    CVamasFile* file = nullptr;
    CTileFormatFile in;
    if (!ReadTffForView(path, file, in, messages))
        return false;
    if (!side_file) {
        if (ask) {
            const std::string document_path = m_view_document->GetPathName();
            if (!qx::EqualsNoCase(in.m_vamas_path, document_path)) {
                const std::string text =
                    "Tile Format was prepared for\nVamas File:" + in.m_vamas_path +
                    "\n\nWould you like to rescale the Intensity Scale?";
                // Without a desktop nobody can answer, so the intensity scale is not refitted on
                // that account.
                rescale = qx::HasDesktop() && qx::Desktop().MessageBox(text, "QuorXPS", qx::MsgButtons::YesNo,
                                                                       qx::MsgIcon::Question) == qx::MsgAnswer::Yes;
            }
        } else {
            rescale = true;
        }
    }
    AdoptTileFormatFile(in);
    auto dc = PreparedClientDC();
    for (int i = 0; i < GetTileCount(); ++i) {
        CTileDisplay& tile = m_tiles[i];
        tile.m_tile_index = i;
        const std::vector<int> blocks = tile.GetBlockIndices();
        if (!blocks.empty()) {
            StoreTileTitle(i);
            tile.UpdateHeaderAndAbscissaLabels(dc.get(), file, blocks);
            tile.MatchFirstTileComment(m_tiles.front());
        }
        tile.CalcLayout(dc.get(), file);
        tile.ResetZoom();
        tile.CalcRanges(i, dc.get(), file, 1);
        // Normalised tiles and tiles with an independent intensity range are refitted even when no
        // rescale was wanted.
        if (rescale || tile.m_normalise_display || tile.m_independent_intensity_range)
            RezoomTileOrdinate(tile, file, dc.get());
    }
    RelayoutTiles();
    SetActiveTile(0, 0, 0);
    Invalidate();
    return true;
}

// Takes over the arrangement of a file and shows the current file's blocks in it, one to each page
// tile. With no blocks in the file, only the layout changes.
bool CQuorXPSView::LoadPageLayoutFile(const std::string& path, std::vector<std::string>* messages)
{
    CVamasFile* file = nullptr;
    CTileFormatFile in;
    if (!ReadTffForView(path, file, in, messages))
        return false;
    AdoptTileFormatFile(in);
    RelayoutTiles();
    auto dc = PreparedClientDC();
    const int n = file->GetNumberOfBlocks();
    if (n > 0) {
        for (int k = 0; k < GetTileCount(); ++k) {
            CTileDisplay& tile = m_tiles[k];
            tile.m_tile_index = k;
            if (tile.m_parent_tile_index >= 0)
                continue;
            // Blocks are reused in turn when tiles outnumber them: with n = 3, page tiles at
            // positions 0 to 4 show blocks 0, 1, 2, 0, 1.
            const std::vector<int> blocks{k % n};
            tile.UpdateHeaderAndAbscissaLabels(dc.get(), file, blocks);
            tile.SetBlocks(k, dc.get(), file, blocks, 1, -1);
        }
        // A second pass, because insets copy their parent's blocks and the page tiles must have
        // theirs first. Links that point outside the list or at the tile itself are skipped.
        for (int k = 0; k < GetTileCount(); ++k) {
            CTileDisplay& tile = m_tiles[k];
            const int parent = tile.m_parent_tile_index;
            if (parent < 0 || parent >= GetTileCount() || parent == k)
                continue;
            const std::vector<int> blocks = m_tiles[parent].GetBlockIndices();
            tile.SetBlockIndices(blocks);
            tile.UpdateHeaderAndAbscissaLabels(dc.get(), file, blocks);
            tile.CalcRanges(k, dc.get(), file, 1);
            RezoomTileOrdinate(tile, file, dc.get());
        }
        for (CTileDisplay& tile : m_tiles)
            tile.AutoscaleOrdinate(file, dc.get());
    }
    RelayoutTiles();
    SetActiveTile(0, 0, 0);
    Invalidate();
    return true;
}

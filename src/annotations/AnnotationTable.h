// The layout that every annotation table shares: the table hangs from its
// anchor, a header row then one row per item; the name column first, each
// further column one character height to the right of the one before,
// measured to its widest cell. Drawn with one colour and one font; the
// context's colour, background mode and font are put back on destruction.
#pragma once

#include "platform/Colour.h"
#include "platform/DrawContext.h"
#include "platform/LogFont.h"

#include <string>
#include <vector>

class CBlockTransform;
struct CDecimalSettings;
class CTransform;

class CAnnotationTable {
public:
    // Opens the table when `command` (leading blanks removed) begins with
    // `kind` and its position, colour and font can be read.
    CAnnotationTable(const std::string& command, const char* kind, const CTransform& transform, qx::CDrawContext* dc);
    ~CAnnotationTable();
    CAnnotationTable(const CAnnotationTable&) = delete;
    CAnnotationTable& operator=(const CAnnotationTable&) = delete;

    bool IsOpen() const { return m_open; }
    // Whether the command holds `word` anywhere.
    bool Has(const char* word) const;
    // A column switch: "Ex..." hides a column shown by default, "In..."
    // shows one hidden by default.
    bool Shows(const char* word) const;

    // The first column: row labels (an empty label leaves its band empty),
    // drawn as markup text in markup mode ("v2315").
    void NameColumn(const std::vector<std::string>& labels, bool draw_header,
                    const std::vector<qx::COLORREF>* colours = nullptr);
    // Draws `text` in the name column's header cell.
    void HeaderText(const std::string& text);
    // A further column; `colours`, when given, colours each cell.
    void Column(const char* header, bool header_counts, const std::vector<std::string>& cells,
                const std::vector<qx::COLORREF>* colours = nullptr);
    // A further column whose width starts at the extent of `counted` (0
    // when null); header and cells are drawn only when `draw`, the width
    // counts either way.
    void Column(const char* header, const char* counted, const std::vector<std::string>& cells,
                const std::vector<qx::COLORREF>* colours, bool draw);
    // A left-aligned column of plain or (in markup mode, `markup`) markup
    // labels whose header counts by the extent of `counted`; `after` puts it
    // one character height right of the previous column, else at the anchor.
    // The header is not drawn when empty.
    void TextColumn(const std::string& header, const std::string& counted, const std::vector<std::string>& labels,
                    const std::vector<qx::COLORREF>* colours, bool after, bool markup);

    // The block transform behind `transform`, or a default one.
    static CBlockTransform AsBlockTransform(const CTransform& transform);

    // One of the application's decimal-place settings; -1 without an
    // application.
    static int Decimals(int (CDecimalSettings::*get)() const);
    // A number with n decimals when 0 <= n <= 8, "%.2lf" otherwise.
    static std::string Number(double value, int decimals);

    int RowHeight() const { return m_h; }
    // The anchor and the annotation's own (unscaled) font.
    int X() const { return m_x; }
    int Y() const { return m_y; }
    const qx::LogFont& Font() const { return m_font; }
    // The annotation's own text colour.
    qx::COLORREF Colour() const { return m_colour; }
    int Left() const { return m_left; }

private:
    void Cell(const std::string& text, int left, int width, int row, unsigned align);

    qx::CDrawContext* m_dc = nullptr;
    std::string m_command;
    bool m_open = false;
    bool m_markup = false;
    int m_x = 0, m_y = 0, m_h = 0;
    int m_left = 0, m_width = 0;
    qx::COLORREF m_colour = 0;
    qx::LogFont m_font;
    qx::COLORREF m_old_colour = 0;
    qx::BkMode m_old_mode = qx::BkMode::Opaque;
    qx::LogFont m_old_font;
};

// An annotation: a command in the annotation command language
// and a display text, with the writers and readers of the command's tokens
// (position, RGB colour, Font, Angle, LineBra, BoxBra) and the readers that
// map its points through a tile's transform to client coordinates.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <functional>
#include <string>

class CTransform;
namespace qx {
class CDrawContext;
struct CRect;
}

class CAnnotate {
public:
    CAnnotate() = default;
    CAnnotate(const CAnnotate& other) = default;
    CAnnotate& operator=(const CAnnotate& other) = default;
    virtual ~CAnnotate() = default;

    int Set(const std::string& command, const std::string& text);
    int Get(std::string& command, std::string& text) const;
    const std::string& GetCommand() const { return m_command; }
    const std::string& GetText() const { return m_text; }

    // Token writers: append to `command` (or, Format*, replace it).
    static void AppendRGB(std::string& command, qx::COLORREF colour);
    static void FormatRGB(std::string& text, qx::COLORREF colour);
    // " Font(%d,%d,%d,%d,%s)": negated height, pitch and family, weight,
    // italic, face; then " Vertical".
    static void AppendFont(std::string& command, const qx::LogFont& font, bool vertical);
    static void FormatFont(std::string& text, const qx::LogFont& font, bool vertical);
    static void AppendAngle(std::string& command, int tenths_of_degree);
    static void AppendLineBra(std::string& command, double x, double y);
    static void AppendBoxBra(std::string& command, double x, double y);

    // Token readers. Each cuts `text` in place to what follows the token it
    // read (callers pass a copy of the command); 1 on success, 0 on failure.
    static int ParseRGBToken(std::string& text, qx::COLORREF& colour);
    static int ParseRGB(const std::string& text, qx::COLORREF& colour);
    // With `scaled` the height is multiplied by the application's font unit
    // factor (2.54 metric, 1 English; 2.54 without an application).
    static int ParseFontToken(std::string& text, qx::LogFont& font, int& vertical, int scaled);
    static int ParseAngleToken(std::string& text, int& tenths_of_degree);
    // The anchor as written, before any transform: "Data" (is_data 1, data
    // coordinates) or "Display" (is_data 0, fractions of the plot rectangle);
    // the first "Data" found after the first character decides.
    static int ParsePositionValues(std::string& text, double& x, double& y, int& is_data);
    static int ParseLineBraValues(std::string& text, double& x, double& y, int& is_data);
    static int ParseBoxBraValues(std::string& text, double& x, double& y, int& is_data);
    // The same points mapped to client coordinates of `transform`: Data
    // points through its plain mappings, Display fractions across its client
    // rectangle (0,0 its upper left, 1,1 its lower right). The outputs
    // other than is_data change only on success.
    static int ParsePosition(std::string& text, const CTransform& transform, int& px, int& py, int& is_data);
    static int ParseLineBra(std::string& text, const CTransform& transform, int& px, int& py, int& is_data);
    static int ParseBoxBra(std::string& text, const CTransform& transform, int& px, int& py, int& is_data);
    // Position, then colour, then font (unscaled), each read from where the
    // one before stopped; 1 only when all three are read.
    static int ParseStyle(std::string& text, const CTransform& transform, qx::COLORREF& colour, qx::LogFont& font,
                          int& px, int& py, int& vertical);

    // Getters on the object's own command.
    int GetRGB(qx::COLORREF& colour) const;
    int GetFont(qx::LogFont& font, int& vertical) const;
    int GetAngle(int& tenths_of_degree) const;
    int IsDataPosition(int& is_data) const;

    // Puts the anchor at the data point (x, y) of `transform`, written in the
    // unit the command already uses; Display fractions are not written while
    // the transform's abscissa range or client height is empty. Always 1.
    int SetPosition(const CTransform& transform, double x, double y);

    // When the command holds "Font" after its first character: the command
    // becomes its text before "Font", a blank, the Font token of `font` and,
    // when it held "Angle(", a blank and its text from "Angle(" on.
    int ReplaceFontToken(const qx::LogFont& font, bool vertical);
    // A command beginning with "annot text peak" (no leading blank) with a
    // Data position: its text and anchor.
    bool GetPeakLabel(std::string& text, double& x, double& y) const;
    // Whether the command, after leading blanks, begins with `kind`.
    bool IsKind(const char* kind) const;

    // ---- Markup text and scaled fonts (AnnotateMarkup.cpp) ----
    // The annotation font factor: one for the process, 1.0 at start.
    static double GetFontFactor();
    static void SetFontFactor(double factor);
    // The description's height times the factor, truncated; the font to select.
    static void CreateScaledFont(qx::LogFont& font);
    // One line of markup text ("*" subscript run, "<" ">" superscript group,
    // "~" bold, "_" underlined, "\\" both) with its reference point at (x, y);
    // `width` receives the advance. 0 without a context.
    static int DrawMarkupText(qx::CDrawContext* dc, int x, int y, qx::LogFont font, const std::string& text,
                              int& width, int measure_only, int vertical);
    static int DrawMarkupTextCentred(qx::CDrawContext* dc, const std::string& text, const qx::CRect& rect,
                                     const qx::LogFont& font);
    static void StripMarkup(std::string& text);

    // ---- Tile key entries (AnnotateKey.cpp) and peak-label room ----------
    // Draws a block's symbol at a point (the block display supplies it).
    using SymbolDrawer = std::function<void(qx::CDrawContext* dc, int x, int y, int sample_index)>;
    int DrawSymbolKeyEntry(const CTransform& transform, qx::CDrawContext* dc, int line_width, int row,
                           int sample_index, int draw_symbols, int offset, int residual_height,
                           const SymbolDrawer* symbol) const;
    int DrawLineKeyEntry(const CTransform& transform, qx::CDrawContext* dc, int line_width, int shape_width,
                         int row, int sample_index, int draw_symbols, int offset, int residual_height,
                         const SymbolDrawer* symbol) const;
    int DrawScaleKeyEntry(const CTransform& transform, qx::CDrawContext* dc, int entries, int row, int entry_index,
                          int both_sides, int offset, int residual_height) const;
    // A vertical "annot text peak" label: its anchor x and the room it
    // takes above the anchor, client units; 0 for anything else.
    int GetPeakLabelExtent(const CTransform& transform, qx::CDrawContext* dc, int& x, int& lower_y, int& upper_y,
                           int enabled) const;

    std::string m_command;
    std::string m_text;
};

// An annotation: a command in the annotation command language
// and a display text, with the writers and readers of the command's tokens
// (position, RGB colour, Font, Angle, LineBra, BoxBra) and the readers that
// map its points through a tile's transform to client coordinates.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <functional>
#include <string>
#include <vector>

class CTransform;
class CVamasBlock;
class IAnnotationQuantSource;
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

    // ---- Moving, restyling and hit testing (AnnotatePlacement.cpp) -----
    // Points (x, y) are data coordinates of `transform`, written in the unit
    // the command already uses; (px, py) are its client coordinates.
    // Mode 1 moves the anchor to abscissa x, mode 2 to ordinate y.
    int MovePositionAxis(const CTransform& transform, double x, double y, int mode);
    // Modes 1 and 2 as above; 3 puts the anchor at (x, y) and moves the
    // LineBra point with it; 4 puts the LineBra point at (x, y) and moves the
    // anchor with it.
    int MoveWithLeader(const CTransform& transform, double x, double y, int mode);
    int SetLineBra(const CTransform& transform, double x, double y);
    int SetBoxBra(const CTransform& transform, double x, double y);
    int SetRGB(qx::COLORREF colour);
    int SetFont(const qx::LogFont& font, int vertical);
    // Rewrites an existing Angle token only.
    int SetAngle(int tenths_of_degree);
    // to_data 0: Data to Display; 1: Display to Data. The brackets take the
    // unit from the position, so they are converted before it.
    int ConvertPositionUnits(const CTransform& transform, int to_data);
    int ConvertLineBraUnits(const CTransform& transform, int to_data);
    int ConvertBoxBraUnits(const CTransform& transform, int to_data);
    // Within 12 client units in both directions (36 for IsAwayFromAnchor,
    // which reports 0 when near).
    int HitAnchor(const CTransform& transform, int px, int py) const;
    int IsAwayFromAnchor(const CTransform& transform, int px, int py) const;
    int HitLineBra(const CTransform& transform, int px, int py) const;
    int HitBoxBra(const CTransform& transform, int px, int py) const;
    // Squares of half-side 12 and 3 around the points, in the selected pen.
    int DrawAnchorMarks(const CTransform& transform, qx::CDrawContext* dc) const;
    int DrawBracketMarks(const CTransform& transform, qx::CDrawContext* dc) const;

    // When the command holds "Font" after its first character: the command
    // becomes its text before "Font", a blank, the Font token of `font` and,
    // when a later token follows (Angle, LineBra or BoxBra), a blank and the
    // command from the first of them on.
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

    // ---- Drawing (AnnotateDraw.cpp): the one entry of the tile drawing ---
    // Hands the annotation to the drawer of its kind when that kind's group
    // (tables, texts) is allowed; `palette` holds the tile's 16 component
    // colours. 0 when no allowed kind matches.
    int Draw(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc, const qx::COLORREF* palette,
             int tables, int by_comp_index, int texts);

    // ---- Region tables (AnnotateRegionTables.cpp): 1 without a block or
    // without regions, else 0 ----------------------------------------------
    int DrawRegionsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const;
    int DrawDifferentialRegionsTable(const CVamasBlock* block, const CTransform& transform,
                                     qx::CDrawContext* dc) const;
    int DrawRatioTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const;

    // ---- Component tables (AnnotateComponentTables.cpp): 1 without a block
    // or without components, else 0 ------------------------------------------
    int DrawCompsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                       const qx::COLORREF* palette, int by_comp_index) const;
    int DrawRsfCompsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                          const qx::COLORREF* palette, int by_comp_index) const;
    // Also 1 after the message of a block whose components have no index.
    int DrawIndexCompsTable(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                            const qx::COLORREF* palette, int by_comp_index) const;
    // The palette entry of a constraint cell (`code` the position, FWHM or
    // area constraint row of the component table) of component `number`:
    // that of the linked component; -1 for the annotation's own colour.
    static int GetConstraintColourIndex(const CVamasBlock* block, int code, int number, int by_comp_index);

    // ---- Text kinds (AnnotateText.cpp); each returns 1 ------------------
    int DrawPlainText(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const;
    int DrawWrappedText(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const;
    int DrawPeakLabel(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const;
    // Breaks `text` into lines narrower than `wrap_width` in the selected
    // font, every word measured with a leading blank and without markup.
    static int WrapText(qx::CDrawContext* dc, const std::string& text, int wrap_width, std::vector<std::string>& lines);

    // ---- Formula kinds (AnnotateFormula.cpp); each drawer returns 1 -----
    int DrawFormulaText(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const;
    // Recomputes the display text of the "useregions", "usequant" and
    // "usetile" forms before drawing it.
    int DrawChemFormula(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                        const qx::COLORREF* palette, int by_comp_index);
    // The empirical formula of the block's regions ("Si*1O*2"), or advice.
    static void BuildRegionFormula(const CVamasBlock* block, std::string& text);
    // One quantification result row as the formula reads it.
    struct QuantRow {
        std::string variable;      // the group's variable text; empty on its later rows
        std::string tag;           // the transition tag
        double area = 0.0;         // area corrected for everything but the sensitivity factor
        double sensitivity = 1.0;  // the sensitivity factor
        bool component = false;
        int colour_index = -1;     // the component's Comp Index
    };
    // The formula of the quantification rows of the blocks selected in the
    // active browser (`block` null) or of `block` alone, read through the
    // quantification tables' source (SetQuantTableSource); advice without it.
    static void BuildQuantFormula(const CTransform& transform, const CVamasBlock* block, std::string& text,
                                  int by_comp_index);
    static void FormulaFromRows(const std::vector<QuantRow>& rows, bool with_block, int by_comp_index,
                                std::string& text);

    // ---- Quantification and profile tables (AnnotateQuantTables.cpp,
    // AnnotateProfileTable.cpp): rows of the active browser's selection; each
    // returns 1 when drawn, 0 otherwise.
    static void SetQuantTableSource(IAnnotationQuantSource* source);
    int DrawQuantTable(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                       const qx::COLORREF* palette, int by_comp_index) const;
    int DrawQuantBasicTable(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const;
    int DrawQuantAllTable(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                          const qx::COLORREF* palette, int by_comp_index) const;
    int DrawQuantTagTable(CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc) const;
    // Rows of type 0 (all), 1 (regions) or 2 (components); `column` the
    // default quantity (the concentration).
    int DrawProfileTable(int type, int column, CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                         const qx::COLORREF* palette, int by_comp_index) const;

    std::string m_command;
    std::string m_text;

private:
    enum class QuantKind { Comps, Basic, All, TagRegions, TagComps };
    int DrawQuantKind(QuantKind kind, CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                      const qx::COLORREF* palette, int by_comp_index) const;
    enum class Rotation { None, Vertical, VerticalOrAngle };
    // What a text drawer reads and selects first (AnnotateTextSetup.h).
    struct TextSetup;
    int DrawComponentRows(const CVamasBlock* block, const CTransform& transform, qx::CDrawContext* dc,
                          const qx::COLORREF* palette, int by_comp_index, const char* kind, bool rsf_only) const;
    int LeaderEnd(const char* bra, const CTransform& transform, int& px, int& py) const;
    static void DrawLeader(qx::CDrawContext* dc, int x, int y, int cx, int sx, int sy, int descent, int lx, int ly);
    int FormulaLeader(const TextSetup& s, const CTransform& transform) const;
};

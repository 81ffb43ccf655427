// The block browser: a grid of rows (one per label value or sample) by
// columns (spectral regions) whose cells are the blocks of the document's
// current VAMAS file. The selection lives in the cells; the queries return
// block indices in grid order or in the order of selection.
// Definitions: BrowserView.cpp (construction, display options),
// BrowserViewBuild.cpp (building the grid), BrowserViewSelection.cpp
// (selection changes), BrowserViewQueries.cpp (selection queries).
#pragma once

#include "vamas/FileSelection.h"
#include "browser/BrowserDocument.h"
#include "browser/BrowserItem.h"
#include "platform/Colour.h"
#include "platform/Geometry.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;
namespace qx {
class CDrawContext;
class CImageBuffer;
}

class CBrowserView {
public:
    explicit CBrowserView(IBrowserDocument* document = nullptr);
    virtual ~CBrowserView();
    CBrowserView(const CBrowserView&) = delete;
    CBrowserView& operator=(const CBrowserView&) = delete;

    void SetDocument(IBrowserDocument* document) { m_document = document; }
    IBrowserDocument* GetDocument() const { return m_document; }
    CVamasFile* GetVamasFile() const;

    // --- Display options ---------------------------------------------
    void ToggleShowBlockIndex() { m_show_block_index = !m_show_block_index; }
    void ToggleShowSampleId();
    void ToggleShowBlockOrder();
    void ToggleShowExpVariable();
    void SetColumnOrder(int order);
    bool GetShowBlockIndex() const { return m_show_block_index; }
    bool GetShowSampleId() const { return m_show_sample_id; }
    bool GetShowBlockOrder() const { return m_show_exp_order; }
    bool GetShowExpVariable() const { return m_show_exp_variable; }
    int GetColumnOrder() const { return m_column_order; }
    void ApplyDisplayOptions();
    void KeyDown(int virtual_key) { m_control_down = virtual_key == 17; }
    void KeyUp(int /*virtual_key*/) { m_control_down = false; }
    bool IsControlKeyDown() const { return m_control_down; }

    // --- Building ------------------------------------------------------
    // Applies the display options and rebuilds the grid from the current
    // file; the first row ends selected.
    void Rebuild();
    // Fills `rows` (sized to the block count) from the current file; 1 when
    // every block was visited, 0 without file, regions or blocks.
    int BuildRows(std::vector<std::unique_ptr<CBrowserItem>>& rows);
    int GetRowArraySize() const { return static_cast<int>(m_rows.size()); }
    int GetNumberOfRows() const;
    // The row whose first block is `entry`, or null.
    const CBrowserItem* GetRowEntry(int entry) const;

    // --- Selection changes ---------------------------------------------
    int ClearSelection(bool reset_header_clicks);
    int SelectAll(bool select);
    int SelectBlocks(const std::vector<int>& blocks, bool toggle);
    // Selects (or, without `select`, deselects) every cell whose block
    // matches `reference` by CVamasBlock::Matches in `match_mode`; other
    // cells are left alone. The row-array size; 0 without a file.
    int SelectMatchingBlocks(bool select, const CVamasBlock* reference, int match_mode);
    int MarkBlocks(const std::vector<int>& blocks, bool select, bool toggle);
    int MarkBlocksWithColours(const std::vector<int>& blocks, const std::vector<qx::COLORREF>& colours, bool select,
                              bool toggle);
    // What the cells show of marks and selection: each cell's number, mark
    // colour, selection and row highlight, cell after cell.
    std::vector<int> GetMarkState() const;
    void ToggleColumnCells(int column, int step);
    int SelectRange(int row_a, int row_b, int column_c, int column_d);

    // --- Selection queries ---------------------------------------------
    int GetSelectedBlocks(std::vector<int>& blocks, bool by_selection_order) const;
    int GetSelectedBlocksByRow(std::vector<int>& blocks) const;
    int GetSelectedBlocksByColumn(std::vector<int>& blocks) const;
    int GetRowBlocks(int block, std::vector<int>& blocks) const;
    int GetSelectedBlocksInRow(int block, std::vector<int>& blocks) const;
    int GetColumnBlocks(int block, std::vector<int>& blocks) const;
    int GetSelectedBlocksInColumn(int block, std::vector<int>& blocks) const;
    int GetRowNumberBlocks(int row, std::vector<int>& blocks) const;

    // --- Mouse and keyboard (BrowserViewInput.cpp) ----------------------
    // Positions are list positions: list row -1 is below the last row; list
    // column 0 is the row label, c >= 1 shows cell column c - 1, and -1 lies
    // right of every column.
    // A left click: plain selects the cell (or the row on its label) alone in
    // every browser, Ctrl toggles it into the selection, Shift selects the
    // rectangle from the previous click.
    void OnLeftClick(int list_row, int list_column, bool shift, bool ctrl);
    // A column-header click: the column, then every 2nd, 3rd, .. row of it on
    // repeated clicks; column 0 does so for every column.
    void OnColumnClick(int list_column);
    // Ctrl tracking, passed to every browser.
    void OnKeyDown(int virtual_key);
    void OnKeyUp(int virtual_key);
    // Clears the selection of every browser; with the flag also their
    // header clicks.
    static void ClearSelectionAllBrowsers(bool reset_header_clicks);
    // Every browser of the process, for the operations on all open files.
    static std::vector<CBrowserView*>& AllBrowserViews();
    // Runs on_selection_changed.
    void SelectionChanged();
    int GetAnchorRow() const { return m_anchor_row; }
    int GetAnchorColumn() const { return m_anchor_column; }
    const std::vector<int>& GetRowLabelClicks() const { return m_row_label_clicks; }
    const std::vector<int>& GetHeaderClicks() const { return m_header_clicks; }
    int GetHeaderClickCount() const { return m_header_click_count; }
    // The list row's row-array entry; -1 outside the list.
    int GetListRowEntry(int list_row) const;
    int GetListColumnCount() const;
    // Set after every change of the selection by input; the window repaints.
    std::function<void()> on_selection_changed;

    // --- Row labels (BrowserViewRowLabels.cpp) ------------------------------
    // In row-label edit mode: shows the file's stored row labels, or
    // initialises them (from the sample identifiers or the first comment
    // lines) when the document asks for it.
    void ApplyStoredRowLabels();
    // A double click: the first on a row arms it, a second on the same row's
    // label (edit mode on) starts editing it; true when editing starts.
    bool OnLeftDoubleClick(int list_row, int list_column);
    // The end of a row-label edit; `text` null when cancelled. The label
    // changes only when the first selected block lies in the edited row;
    // true when the row's sample identifiers took the label as well.
    bool OnEndLabelEdit(int list_row, const std::string* text);
    int GetLabelEditItem() const { return m_label_edit_item; }
    // Shows `text` as the row label of `list_row`.
    void SetListLabel(int list_row, const std::string& text);

    // --- List texts (BrowserViewDraw.cpp) --------------------------------
    // Column 0: the row label ("Row %d" when empty); c >= 1: the cell text
    // ("%d , %d" with c and the row number when empty), or empty without
    // a cell.
    std::string GetListText(int list_row, int list_column) const;
    // Header of list column 0: the label variable's name.
    std::string GetLabelHeader() const;
    // Width of the cell columns: the application's browser column width, else 64.
    static int GetCellColumnWidth();

    // --- Drawing (BrowserViewDraw.cpp) -----------------------------------
    // Paints list row `list_row` into `row_rect`; `widths` holds the width
    // of every list column, the row label's first. Reads only the grid.
    void DrawItem(qx::CDrawContext& dc, int list_row, const qx::CRect& row_rect, const std::vector<int>& widths) const;
    const std::array<qx::COLORREF, 10>& GetColours() const { return m_colours; }
    // Takes the application's ten selection colours when the user defined them.
    void LoadSelectionColours();

    // --- Background (BrowserViewDraw.cpp) ------------------------------------
    // Pictures behind the list in place of the settings folder's message
    // picture (shown while the document has no file) and the program's logo.
    static void SetBackgroundPictures(qx::CImageBuffer no_file, qx::CImageBuffer logo);
    // Where a picture of `size` goes in `client`: scaled to fit, keeping its
    // aspect, when it is larger than the client area or `stretch` (a
    // printer), else at its own size; centred.
    static qx::CRect FitPicture(qx::CSize size, const qx::CRect& client, bool stretch);
    // The browser background colour, then (unless the list is scrolling)
    // the no-file picture and the corner logo.
    void DrawBackground(qx::CDrawContext& dc, const qx::CRect& client) const;
    void DrawNoFileBitmap(qx::CDrawContext& dc, const qx::CRect& client) const;
    // The logo's lower right corner at 99 % of the client size.
    void DrawCornerBitmap(qx::CDrawContext& dc, const qx::CRect& client) const;

    // --- Selection commands (BrowserViewCommands.cpp) ---------------------
    // Select (toggling) the blocks of the file with components, with
    // components and an unconverged fit, with regions, with processing
    // history; `clear` clears the selection first.
    int SelectBlocksWithComponents(bool clear);
    int SelectBlocksWithFitMarker();
    int SelectBlocksWithRegions(bool clear);
    int SelectProcessedBlocks();
    // Reduces the selection to representatives (no earlier one matches) and
    // selects the blocks matching any of them in every browser; false with
    // more than 150 representatives ("Too many selected blocks!").
    bool SelectMatchingBlocksAllFiles(int match_mode);
    // Steps from the first block of `shown` (the active tile's blocks) to its
    // neighbour: up and down in its column skipping rows without a block,
    // left and right in its row (an empty neighbour selects nothing). The
    // neighbour is marked and toggled into the selection (cleared first with
    // `clear`); the targets, empty when there was no neighbour.
    enum class Step { Up, Down, Left, Right };
    std::vector<int> SelectStep(Step step, const std::vector<int>& shown, bool clear);
    // Moves every block of `shown` one place (up, down: in its column;
    // left, right: to the nearest block of its row), staying at the edge;
    // the targets, marked and toggled as SelectStep.
    std::vector<int> MoveStep(Step step, const std::vector<int>& shown, bool clear);
    // Searches the block identifiers, sample identifiers and comment lines
    // for the lines of `text` (at most 100, empty lines skipped); the
    // matching blocks are marked and selected alone. The matches.
    std::vector<int> SearchBlockComments(const std::string& text);
    // The header clicks, in click order, become the first spectral regions;
    // false when no header was clicked (only the order state is reset).
    bool ReorderRegionsByHeaderClicks();

    // --- Block operations (BrowserViewBlocks.cpp) --------------------------
    // After "Delete Selected VAMAS Blocks?" is answered Yes, removes the
    // selected blocks (a file keeps its last block) and tells the document;
    // the number removed.
    int DeleteSelectedBlocks();
    // Reorders the blocks of `document`'s file: 0 keeps the order, 1 (and
    // above 4) ascending label value, 2 descending, 3 by sample identifier,
    // 4 the blocks of the clicked row labels first in click order. Sorts are
    // stable. 1 when reordered, 0 without file or blocks.
    int ReorderBlocks(IBrowserDocument* document, int order);
    // The set or the order of `document`'s blocks changed: the row labels
    // are initialised again (asking how, in row-label edit mode), the
    // document is marked modified and its views updated.
    static void BlockOrderChanged(IBrowserDocument* document);

    // --- All open files and copies (BrowserViewAllFiles.cpp) ---------------
    // The blocks selected in every browser that shows a file, in browser
    // order, one entry per browser.
    static std::vector<CFileSelection> SelectedBlocksAllFiles();
    // Lists the selected blocks of every browser: block identifiers ("No
    // Name" when empty) and file labels (name " : " path; the document title
    // without path; "No File"). Without `all_files` only browsers whose scan
    // mode is that of the first with a selection are listed. 0 when a listed
    // block does not match `reference` by species and transition, else 1.
    static int ListSelectedBlocks(std::vector<std::string>& names, std::vector<std::string>& file_labels,
                                  bool all_files, const CVamasBlock* reference);
    // The label of a file of a document titled `title`.
    static std::string FileLabel(const CVamasFile* file, const std::string& title);
    // Sets a field of the blocks selected in every browser: 1 block
    // identifier (a text "%&" after trimming goes in front of each
    // identifier instead), 2 sample identifier, 3 species, 4 transition,
    // marking the documents modified; 0 rebuilds every file's region list
    // and updates its document. 0 when nothing is selected anywhere.
    static int SetIdentifierAllFiles(int kind, const std::string& text);
    // Sets the mean-free-path exponent (kind 5) or the escape-depth type (6)
    // of the blocks selected in every browser and recomputes their areas.
    static int SetEscapeDepthAllFiles(int kind, double value);
    // Selects, alone in every browser, the blocks whose identifier starts
    // with "%" or "&" and shows each browser's selection.
    static int SelectLineshapeBlocksAllFiles();
    // Shows the selection of every browser with a file, one block per tile.
    static int DisplaySelectionAllFiles();
    // Shows this browser's selection one block per tile in the spectrum view
    // beside it; set by the window that pairs them.
    std::function<void()> on_display_selection;
    // After "Copy Selected VAMAS Blocks" (its "Processed Data Only" preset to
    // `processed_only`) copies the blocks selected in all files into the
    // document's file, or into a new file that the document takes; tells the
    // document and, with `update_views`, updates its views. 1 when copied.
    int CopyBlocks(bool processed_only, bool update_views) { return CopyBlocks(processed_only, update_views, true); }
    // After "Append Blocks": appends copies of the selected blocks to the
    // file, the processed data alone ("Pr:" identifiers) or with their
    // analysis (transitions numbered with one new copy number); the number
    // appended. Without a file it copies as CopyBlocks does, into a file
    // whose variable is always "Exp Variable".
    int AppendSelectedBlocks();

    // --- Experimental-variable operations (BrowserViewExpVariable.cpp) ------
    // Each changes label-variable values of the current file from the grid
    // (rows in list order, cells in column order) and returns 1, or 0
    // without file (or as stated); the caller marks the document modified
    // and updates its views. Units are VAMAS unit codes.
    // A ramp over the rows: row r gets start + r (end - start) / (rows - 1);
    // with `angle` the sines of the angles are spaced evenly.
    int SetExpVariableLinear(const std::string& label, int units, double start, double end, bool angle);
    // Maps the values (of selected cells only with `selected_only`) from
    // their range onto new_min..new_max; equal values stay.
    int RescaleExpVariable(const std::string& label, int units, double new_min, double new_max, bool selected_only);
    // Minutes since the first timed block, from each row's first timed block on.
    int SetElapseTimePerRow();
    // Adds "Date Stamp (mins)" (the new label variable) and "Tilt (deg)"
    // from the acquisition times and the "Tilt :" comment lines; 0 when a
    // block is missing.
    int SetTiltAndDateStamp();
    int SetPassEnergyVariable();
    // The mean abscissa; for XPS and UPS the mean binding energy.
    int SetMeanEnergyVariable();
    // The start of each row's acquisition, rows measured one after another.
    int SetAcquisitionTimePerRow();
    // Puts "PE = .., Step = .., Dwell(ms) = .., #Scans = .., Start = ..,
    // #Points = .." first in every block's comment unless it is there; 0 at
    // the first block without abscissa.
    int AddAcquisitionComment();
    // Kind 1 scales the selected values ("Scaled Cycle Sputter Time"), 2
    // sums the per-row values into depths ("Depth"), any other adds "Cycle
    // Sputter Time": each row's increase of the label variable.
    int SetCycleSputterVariable(int kind, double factor);

    // Test and caller access to the grid.
    std::vector<std::unique_ptr<CBrowserItem>>& GetRows() { return m_rows; }

private:
    // CopyBlocks; a new file's variable takes the source's label name when
    // `source_label` and exactly one open file has blocks to give.
    int CopyBlocks(bool processed_only, bool update_views, bool source_label);
    const CBrowserColumn* FindBlockCell(int block, const CBrowserItem** row) const;
    int CollectRow(int block, std::vector<int>& blocks, bool selected_only) const;
    int CollectColumn(int block, std::vector<int>& blocks, bool selected_only) const;
    static void ToggleCell(CBrowserColumn& cell);


    IBrowserDocument* m_document = nullptr;
    int m_anchor_row = -1;
    int m_anchor_column = -1;
    int m_label_edit_item = -1;
    std::vector<std::unique_ptr<CBrowserItem>> m_rows;
    int m_last_header_column = -1;
    int m_header_click_count = 0;
    bool m_control_down = false;
    bool m_show_block_index = false;
    bool m_show_sample_id = false;
    bool m_show_exp_order = false;
    int m_column_order = 1;
    bool m_show_exp_variable = false;
    char m_separator = ',';
    std::array<qx::COLORREF, 10> m_colours{};
    std::vector<int> m_row_label_clicks;
    std::vector<int> m_header_clicks;
    bool m_scrolling = false;
    std::vector<std::unique_ptr<CBrowserItem>> m_spare_rows;  // reused by the next build
    std::vector<int> m_list_entries;  // row-array entry per list row
};

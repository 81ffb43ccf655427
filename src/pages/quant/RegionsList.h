// The transposed table of the Regions page: every field of a region is a
// row, every region of the active block a column, with an in-place editor
// over one cell. It drives a list control of the page and reaches the
// active block through IQuantContext on every operation.
//
// Sources by topic: RegionsList.cpp (fill, drawing, mouse and the cell
// cursor), RegionsListCommit.cpp (typed text into a region),
// RegionsListCreate.cpp (new regions), RegionsListCopy.cpp (copy buffer).
#pragma once

#include "quant/QuantRegion.h"

#include <functional>
#include <string>
#include <vector>

namespace qx {
class CDrawContext;
class CListCtrl;
class CChildEdit;
struct ListDrawItem;
struct ListMouseEvent;
struct Modifiers;
}  // namespace qx

class CBlockTransform;
class CVamasBlock;
class IQuantContext;

class CRegionsList {
public:
    static constexpr int kEditorId = 101;
    static constexpr int kRowCount = 18;
    static constexpr int kEditableRowCount = 10;
    static constexpr int kSecondResultRow = 15;

    CRegionsList() = default;
    CRegionsList(const CRegionsList&) = delete;
    CRegionsList& operator=(const CRegionsList&) = delete;

    // The list control shown and the window around it; both outlive this object's use.
    void Attach(qx::CListCtrl* list, IQuantContext* context);
    IQuantContext* GetContext() const { return m_context; }
    // Where RequestSelectRegion goes (the Regions page's light refresh).
    std::function<void(int region)> on_select_region;
    // The wide-sheet setting's column widths (see Fill).
    void SetWideLayout(bool wide, int width_increase) { m_wide = wide; m_width_increase = width_increase; }

    // ---- Table.
    void Fill(std::string& block_identifier);
    void ScrollToLastColumn();
    void RefreshRow(int row);
    void SetCurrentRegion(int index);
    void RefreshConcentrationCells();
    void RefreshTagCells();
    void LoadEditorText();
    int GetCurrentRegionIndex() const;
    int GetCurrentRegionNameAndPosition(std::string& name, std::string& position);
    void DeleteCurrentRegion();
    void MoveEditorToNextColumn();
    void MoveEditorToNextRow();
    void RequestSelectRegion(int index);
    static std::string ColumnCaption(int region);
    // Shortens `text` with "..." to fit `width` less `margin`; false when shortened.
    static bool FitTextToWidth(qx::CDrawContext& dc, std::string& text, int width, int margin);

    // ---- Mouse and drawing (the list control's notifications).
    void DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item);
    void OnLButtonDown(qx::CPoint point, bool ctrl);
    void OnColumnClick(int column);

    // ---- Commit (the editor's Enter) and load.
    void ExchangeCurrentCell(bool save);
    void RenameRegionsWithSuffix(CVamasBlock& block, std::string& base_name, const CBlockTransform& transform,
                                 int current_column);

    // ---- Creation.
    void CreateRegion();
    void CreateNamedRegion(const std::string& name, double start, double end);
    void CreateRegionsFromLabels();
    static void SetDefaultRegionBackground(CQuantRegion* region);
    static void SetDefaultAverageWidth(int stored_width);
    static void SetDefaultCrossSection(const std::string& text);

    // ---- Copy buffer.
    void CopyCurrentRegion();
    void CopyAllRegions();
    void PasteRegions();
    void PasteRegionsToTiles();
    const std::vector<CQuantRegion>& GetCopyBuffer() const { return m_copy_buffer; }

    // ---- State (tests and the page).
    int GetCurrentRow() const { return m_current_row; }
    int GetCurrentColumn() const { return m_current_column; }
    int GetColumnCount() const { return m_column_count; }
    qx::CChildEdit* GetEditor() const;
    CVamasBlock* GetActiveBlock() const;
    bool GetActiveTransform(CBlockTransform& transform) const;

private:
    std::string CellText(const CQuantRegion& region, int row, const CBlockTransform& transform) const;
    void NewEditor(const qx::CRect& rect);
    void DeleteEditor();
    void SetEditorText(const std::string& text);
    bool OnEditorKey(int key, const qx::Modifiers& modifiers);
    void MoveEditor(bool next_row);
    void MoveEditorOntoCell();
    qx::CRect CellRect(int row, int column) const;
    void CommitCurrentCell();
    void InitialiseCoefficients(CQuantRegion& region, int old_type);
    void AppendRegion(CVamasBlock& block, double start, double end);
    static void ShiftForTarget(CQuantRegion& region, const CVamasBlock& target, double source_energy);
    static double CopySourceEnergy(const CVamasBlock& block);
    bool Blocked() const;

    qx::CListCtrl* m_list = nullptr;
    IQuantContext* m_context = nullptr;
    bool m_editor_open = false;
    int m_current_row = -1;
    int m_current_column = -1;
    int m_column_count = 0;
    int m_row_count = 0;
    int m_editable_row_count = 0;
    int m_second_result_row = 0;
    std::vector<CQuantRegion> m_copy_buffer;
    double m_copy_source_energy = 0.0;
    bool m_wide = false;
    int m_width_increase = 0;
};

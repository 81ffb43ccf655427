// The transposed table of the Regions page: every field of a region is a
// row, every region of the active block a column, with an in-place editor
// over one cell.
//
// Sources by topic: RegionsList.cpp (fill, drawing, mouse and the cell
// cursor), RegionsListCommit.cpp (typed text into a region),
// RegionsListCreate.cpp (new regions), RegionsListCopy.cpp (copy buffer).
#pragma once

#include "pages/quant/QuantTable.h"
#include "quant/QuantRegion.h"

#include <functional>
#include <string>
#include <vector>

class CBlockTransform;
class CVamasBlock;

class CRegionsList : public CQuantTable {
public:
    static constexpr int kEditorId = 101;
    static constexpr int kRowCount = 18;
    static constexpr int kEditableRowCount = 10;
    static constexpr int kSecondResultRow = 15;

    CRegionsList() : CQuantTable(kEditorId, CEditFloat::kRegionsTable, kRowCount, kEditableRowCount) {}

    // Where RequestSelectRegion goes (the Regions page's light refresh).
    std::function<void(int region)> on_select_region;
    // Where a refresh of the Components page goes after components changed.
    std::function<void(int component)> on_select_component;

    // ---- Table.
    void Fill(std::string& block_identifier);
    void SetCurrentRegion(int index);
    void RefreshConcentrationCells();
    void RefreshTagCells();
    void LoadEditorText() override;
    int GetCurrentRegionIndex() const;
    int GetCurrentRegionNameAndPosition(std::string& name, std::string& position);
    void DeleteCurrentRegion();
    void RequestSelectRegion(int index);
    void RequestSelectComponent(int index);

    // ---- Mouse and drawing (the list control's notifications).
    void DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item) override;
    void OnLButtonDown(qx::CPoint point, bool ctrl, bool shift) override;
    void OnColumnClick(int column) override;

    // ---- Commit (the editor's Enter) and load.
    void ExchangeCurrentCell(bool save);
    void RenameRegionsWithSuffix(CVamasBlock& block, std::string& base_name, const CBlockTransform& transform,
                                 int current_column);

    // ---- Creation.
    void CreateRegion();
    void CreateNamedRegion(const std::string& name, double start, double end);
    void CreateRegionsFromLabels();

    // ---- Copy buffer.
    void CopyCurrentRegion();
    void CopyAllRegions();
    void PasteRegions();
    void PasteRegionsToTiles();
    const std::vector<CQuantRegion>& GetCopyBuffer() const { return m_copy_buffer; }

protected:
    void OnEditorReturn() override { ExchangeCurrentCell(true); }
    void OnCurrentColumnChanged() override { RequestSelectRegion(-1); }
    bool ItemCellText(const CVamasBlock& block, int column, int row, const CBlockTransform& transform,
                      std::string& text) const override;

private:
    std::string CellText(const CQuantRegion& region, int row, const CBlockTransform& transform) const;
    void CommitCurrentCell();
    void InitialiseCoefficients(CQuantRegion& region, int old_type);
    void AppendRegion(CVamasBlock& block, double start, double end);
    static void ShiftForTarget(CQuantRegion& region, const CVamasBlock& target, double source_energy);
    static double CopySourceEnergy(const CVamasBlock& block);

    std::vector<CQuantRegion> m_copy_buffer;
    double m_copy_source_energy = 0.0;
};

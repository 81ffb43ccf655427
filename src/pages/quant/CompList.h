// The component table of the Components page: one column per synthetic
// component of the active block, one row per field, the current cell with
// its editor, and the operations on the block's component list as a whole.
//
// Sources by topic: CompList.cpp (fill, caption, drawing, mouse),
// CompListCommit.cpp (typed text and the constraint language),
// CompListEdit.cpp (copy, cut, paste, remove, create, nudge and refit).
#pragma once

#include "fit/Component.h"
#include "pages/quant/QuantTable.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CBlockTransform;
class CVamasBlock;

class CCompList : public CQuantTable {
public:
    static constexpr int kEditorId = 102;
    static constexpr int kRowCount = CComponent::ROW_COUNT;
    static constexpr int kEditableRowCount = CComponent::ROW_ASYMMETRY;

    CCompList() : CQuantTable(kEditorId, CEditFloat::kComponentTable, kRowCount, kEditableRowCount) {}

    // Where RequestSelectComponent and RequestRefresh go (the Components page).
    std::function<void(int component)> on_select_component;
    std::function<void()> on_refresh;

    // ---- Table.
    void Fill(std::string& caption);
    void SetCurrentComponent(int index);
    void SelectComponent(int index, std::string& caption);
    int GetCurrentComponent(std::string& name, std::string& position, int& comp_index);
    void LoadEditorText() override;
    void ScrollToCurrentColumn();
    // The rows whose label opens a chooser: the constraints, the line shape and the Comp Index.
    static bool IsConstraintRow(int row)
    {
        return row == CComponent::ROW_LINE_SHAPE || IsLinkRow(row) || row == CComponent::ROW_COMP_INDEX;
    }
    // The area, FWHM and position constraint rows, which may link to another component.
    static bool IsLinkRow(int row)
    {
        return row == CComponent::ROW_AREA_CONSTRAINT || row == CComponent::ROW_FWHM_CONSTRAINT ||
               row == CComponent::ROW_POSITION_CONSTRAINT;
    }
    // The block identifier and the fit statistics of the block.
    static std::string BuildCaption(CVamasBlock& block);
    // Selects the cell under `point` on `row`; true when a component cell was hit.
    bool SelectCellAt(int row, qx::CPoint point, bool open_editor);

    // ---- Commit and the constraint language.
    void CommitCell();
    // Rewrites a constraint text of a link row (blanks, area-sum factors, a lone letter).
    static void NormaliseConstraintText(CVamasBlock& block, int component, int row, std::string& text,
                                        const CBlockTransform& transform);
    // The component a constraint text names, or -1.
    static int ConstraintTargetIndex(const std::string& text);
    // The line shape of a typed text holding "#" (the Comp Index group of
    // component `index`) or "=" (every component) given to those components;
    // `text` becomes what component `index` took. False when the text names
    // no shape.
    bool PropagateLineShape(CVamasBlock& block, int index, const std::string& typed, const CBlockTransform& transform,
                            std::string& text);
    // "*-": in every listed block with as many components as the active
    // block, the component of smallest area changes sign.
    void ReverseMinAreaInListedBlocks();
    static constexpr int kReverseMinArea = 15;

    // ---- Operations on the component list.
    int RemoveComponent(int index);
    void CopyCurrent();
    void CutCurrent();
    int CopyAll();
    void PasteAppend();
    void PasteReplace();
    void NudgePositionAndRefit(qx::CPoint point, double step);
    void CreateComponent(int library_flag);
    void CreateComponentPair(int library_flag);
    const std::vector<CComponent>& GetCopyBuffer() const { return m_copy_buffer; }

    // ---- Test Peak Model (CompListTestRun.cpp): 31 refitted copies of the
    // active block and a results block, opened as a new document. The row
    // chooses a Monte Carlo simulation, a line-shape parameter scan or a
    // uniqueness scan of the component's area, FWHM or position.
    static constexpr int kTestCopies = 31;
    bool TestPeakModel(int row, int component);
    // The clock of the run's "continue?" question, asked once two whole
    // minutes have passed since the start or the last answer.
    std::function<std::chrono::steady_clock::time_point()> test_clock = [] {
        return std::chrono::steady_clock::now();
    };
    bool TestCurrentCell();

    void DrawItem(qx::CDrawContext& dc, const qx::ListDrawItem& item) override;
    void OnLButtonDown(qx::CPoint point, bool ctrl, bool shift) override;
    // Right button on the Name or Comp Index row: how the active tile colours and combines components.
    void OnRButtonDown(qx::CPoint point, bool shift) override;
    // Asks, then labels every component of `block` (when there is one) with
    // its name and has the active tile draw components, labels and envelope.
    void ShowAllNameLabels(CVamasBlock* block);
    // "Select LS VB" of the line-shape list: the blocks named by a listed data
    // line shape selected in every open file and shown one per tile.
    static void SelectLineShapeBlocks(const std::string& identifier);
    // The "Set Component Constraints" dialog for constraint row `row` of the current component.
    void SetComponentConstraints(int row);
    void OnColumnClick(int column) override;

protected:
    void OnEditorReturn() override { CommitCell(); }
    void OnCurrentColumnChanged() override { RequestSelectComponent(-1); }
    bool ItemCellText(const CVamasBlock& block, int column, int row, const CBlockTransform& transform,
                      std::string& text) const override;
    std::string EditorText(const std::string& cell_text) const override;

private:
    void RequestSelectComponent(int index);
    void RequestRefresh();
    std::string CellText(const CComponent& component, int row, const CBlockTransform& transform) const;
    void Recompute(CVamasBlock& block);
    void Repaint();
    void CreateComponents(int count, int library_flag);
    void PasteShift(CComponent& component, const CVamasBlock& block) const;
    bool PreHandle(CVamasBlock& block, int index, int row, std::string& text, const CBlockTransform& transform);
    bool PostHandle(CVamasBlock& block, int index, int row, const std::string& text, const std::string& old_text,
                    const CBlockTransform& transform);

    std::vector<CComponent> m_copy_buffer;
    double m_copy_source_energy = 0.0;
    int m_copy_current_index = 0;
};

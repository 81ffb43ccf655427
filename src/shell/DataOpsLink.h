// The data operations of the processing short-cut tool bar over the main
// frame's active spectrum view, its browser and its document: each command
// looks them up again, runs the operation, opens the new document or marks
// and redraws the changed one, and shows the operation's message. It also
// serves the data-operation pages' context.
#pragma once

#include "dataops/BlockGrid.h"
#include "pages/dataops/DataOpsContext.h"

#include <memory>
#include <string>
#include <vector>

class CBrowserView;
class CMainFrame;
struct CNewFileResult;
class CQuorXPSDoc;
class CQuorXPSView;
class CVamasBlock;
class CVamasFile;

class CDataOpsLink : public IDataOpsContext {
public:
    explicit CDataOpsLink(CMainFrame& frame) : m_frame(frame) {}

    // IDataOpsContext.
    CVamasFile* GetCurrentFile() override { return File(); }
    CVamasBlock* GetActiveBlock() override;
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override;
    std::vector<std::vector<int>> GetTileBlockIndices() override;
    const IBlockGrid* GetGrid() override;
    std::string GetDocumentTitle() override;
    bool OpenNewDocument(CNewFileResult& result) override;
    void ApplyToActiveBlock(const std::string& text) override;
    void FileChanged(bool modified) override { Refresh(modified); }
    void Redraw(bool modified) override;
    void ActiveTileChanged(bool modified, bool relayout) override;
    void BlocksAdded() override;
    bool GetActiveTransform(CBlockTransform& transform) override;
    int GetSelectedCompIndex() override;
    void GetDataAreaFont(qx::LogFont& font, qx::COLORREF& colour) override;

    void GenerateDifferenceSpectra();
    void RebinSelectedSpectra();
    void AlignEnergyScales();
    void NormaliseTileSpectra();
    void SumColumnsBySampleId();
    void MergeIrregularSpectra(bool ask);
    // Background-subtracts the selected blocks, lets the user copy them within
    // the file, marks the copies as line shapes and shows them one per tile.
    void CreateLineShapeBlocks();

    // Opens `file` in a new document titled `name` with the path `path`,
    // marked modified; false (the file deleted) when none can be made.
    static bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name, const std::string& path,
                                bool modified = true);
    // The browser's grid queries as the data operations ask for them.
    static std::unique_ptr<IBlockGrid> MakeGrid(const CBrowserView& browser);

private:
    CQuorXPSView* View() const;
    // The active view, its document first marked modified when `modified`;
    // null without a view or document.
    CQuorXPSView* MarkedView(bool modified) const;
    CQuorXPSDoc* Document() const;
    CVamasFile* File() const;
    // The browser beside the active view as a grid; null without one.
    std::unique_ptr<IBlockGrid> Grid() const;
    void Finish(CNewFileResult& result);
    void Refresh(bool modified);

    CMainFrame& m_frame;
    std::unique_ptr<IBlockGrid> m_grid;  // the last grid handed to a page
};

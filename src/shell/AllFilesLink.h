// The open documents' browsers for the application object's operations on
// all open files: the shell's VAMAS documents in the order they were opened,
// each document's browser panes in the order of its views, and the spectrum
// view of each pane's frame. Every call walks the windows again, so the link
// stays right as windows open and close.
#pragma once

#include "dataops/OpenBrowsers.h"

#include <vector>

class CBrowserPane;
class CQuorXPSDoc;
class CQuorXPSShell;
class CQuorXPSView;

class CAllFilesLink : public IOpenBrowsers {
public:
    explicit CAllFilesLink(CQuorXPSShell& shell) : m_shell(shell) {}

    bool HasVamasTemplate() const override;
    int DocumentCount() const override;
    CVamasFile* DocumentFile(int document) override;
    std::string DocumentTitle(int document) const override;
    void SetDocumentModified(int document) override;
    std::string DocumentBatchMark(int document) const override;
    void SetDocumentBatchMark(int document, const std::string& mark) override;
    void UpdateDocumentViews(int document) override;
    void CloseDocument(int document) override;

    int BrowserCount() const override;
    int BrowserDocument(int browser) const override;
    std::vector<int> SelectedBlocks(int browser) const override;
    std::vector<int> SelectedBlocksInRow(int browser, int block) const override;
    void ClearSelection(int browser, bool reset_anchor) override;
    void AddToSelection(int browser, const std::vector<int>& blocks) override;
    void KeyDown(int browser, int virtual_key) override;
    void KeyUp(int browser, int virtual_key) override;
    void RepaintBrowser(int browser) override;
    void LoadSelectionColours(int browser) override;

    bool HasSpectrumView(int browser) const override;
    void DisplayOnePerTile(int browser) override;
    void DisplayManyPerTile(int browser) override;
    CVamasBlock* GetActiveBlock(int browser) override;
    std::vector<int> LeadBlocks(int browser) override;
    void RepaintSpectrumView(int browser) override;
    void RescaleAllTiles(int browser) override;
    void LoadPageLayout(int browser, const std::string& path) override;
    int ActiveTileFirstBlock(int browser) override;
    std::unique_ptr<IBlockGrid> BlockGrid(int browser) override;
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override;

private:
    struct Entry {
        CBrowserPane* pane;
        int document;
    };
    std::vector<CQuorXPSDoc*> Documents() const;
    CQuorXPSDoc* Document(int document) const;
    std::vector<Entry> Browsers() const;
    CBrowserPane* Pane(int browser) const;
    CQuorXPSView* SpectrumView(int browser) const;

    CQuorXPSShell& m_shell;
};

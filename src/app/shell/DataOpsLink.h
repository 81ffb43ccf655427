// The data operations of the processing short-cut tool bar over the main
// frame's active spectrum view, its browser and its document: each command
// looks them up again, runs the operation, opens the new document or marks
// and redraws the changed one, and shows the operation's message.
#pragma once

#include <memory>
#include <string>

class CMainFrame;
struct CNewFileResult;
class CQuorXPSDoc;
class CQuorXPSView;
class CVamasFile;
class IBlockGrid;

class CDataOpsLink {
public:
    explicit CDataOpsLink(CMainFrame& frame) : m_frame(frame) {}

    void GenerateDifferenceSpectra();
    void RebinSelectedSpectra();
    void AlignEnergyScales();
    void NormaliseTileSpectra();
    void SumColumnsBySampleId();
    void MergeIrregularSpectra(bool ask);

    // Opens `file` in a new document titled `name` with the path `path`,
    // marked modified; false (the file deleted) when none can be made.
    static bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& name, const std::string& path);

private:
    CQuorXPSView* View() const;
    CQuorXPSDoc* Document() const;
    CVamasFile* File() const;
    // The browser beside the active view as a grid; null without one.
    std::unique_ptr<IBlockGrid> Grid() const;
    void Finish(CNewFileResult& result);
    void Refresh(bool modified);

    CMainFrame& m_frame;
};

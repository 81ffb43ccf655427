// The document of every VAMAS window: a main VAMAS file and up to two
// further files, one of which is current; opening reads a .vms file into a
// new main file, saving writes the main file back (atomically), and a .sff
// side file beside it keeps the tile layout when the settings ask for it.
#pragma once

#include "platform/Document.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

// A view that shows the document's tiles: the side files read and write its
// tile formats.
class ITileFormatView {
public:
    virtual ~ITileFormatView() = default;
    virtual void ReadTileFormatFile(const std::string& path, int ask, int rescale, int side_file) = 0;
    virtual void WriteTileFormatFile(const std::string& path) = 0;
};

class CQuorXPSDoc : public qx::CDocument {
public:

    CQuorXPSDoc();
    ~CQuorXPSDoc() override;

    // The VAMAS document behind a document the application's shell handed
    // out; null for none or another kind.
    static CQuorXPSDoc* From(qx::CDocument* document) { return dynamic_cast<CQuorXPSDoc*>(document); }

    CVamasFile* GetVamasFile() const;
    CVamasFile* GetMainVamasFile() const { return m_main_file.get(); }
    CVamasFile* GetSecondVamasFile() const { return m_second_file.get(); }
    int GetFileIndex() const { return m_file_index; }
    // The document takes ownership; the old file is deleted.
    void SetMainVamasFile(CVamasFile* file);
    void SetSecondVamasFile(CVamasFile* file);
    void CycleFileIndex();

    bool IsBatchMark(const std::string& text) const { return m_batch_mark == text; }
    void SetBatchMark(const std::string& text) { m_batch_mark = text; }
    const std::string& GetBatchMark() const { return m_batch_mark; }
    const std::string& GetErrorText() const { return m_error_text; }
    // When the command server opened the document: the order of its last
    // use by the server (larger is later); 0 for a document it did not open.
    std::uint64_t GetServerUse() const { return m_server_use; }
    void SetServerUse(std::uint64_t use) { m_server_use = use; }
    void SetErrorText(const std::string& text) { m_error_text = text; }
    // Why the last OnOpenDocument could not read its file; empty after a read.
    const std::string& GetReadError() const { return m_read_error; }

    void InvalidateSpectrumViews();
    // "<path up to its last .>" plus ".sff" when the extension is .vms (any
    // case); empty for a path without ".".
    static std::string SideFileName(const std::string& path);
    void ReadSideFile(const std::string& path);
    void WriteSideFile(const std::string& path);

    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    bool SaveModified() override;
    // Save VAMAS File: asks for a path and writes the main file there; the
    // document keeps its own path.
    void OnSaveVamasFile();
    // Save (under the document's path, or as Save As without one) and Save As.
    // A file that was read with a warning (blocks it never read, a cut
    // value) is written over only when the person chooses so: Save asks,
    // with the warning, and offers Save As.
    bool OnFileSave();
    bool OnFileSaveAs();

    // Blocks of the current file changed in place by steps their history
    // cannot replay (the image filters and arithmetic): the next save of the
    // main file writes their values as shown, as the blocks' unprocessed data.
    void KeepShownValuesOnSave(const std::vector<int>& blocks);

    bool m_relabel_rows = false;
    bool m_row_labels_from_blocks = false;

private:
    // Writes the main file; on failure shows the message (with the system's
    // reason on a further line).
    bool WriteMainFile(const std::string& path);

    std::unique_ptr<CVamasFile> m_main_file;
    int m_file_index = 0;
    std::unique_ptr<CVamasFile> m_second_file;
    std::string m_read_error;
    // The warning of the read of the file at m_warned_path, until the
    // person has chosen to write over that file.
    std::string m_read_warning;
    std::string m_warned_path;
    std::string m_error_text;
    std::string m_batch_mark;
    std::uint64_t m_server_use = 0;
    // Blocks of the main file to save as shown, compared by address with the
    // file's blocks at the save (never followed).
    std::vector<const CVamasBlock*> m_shown_on_save;
};

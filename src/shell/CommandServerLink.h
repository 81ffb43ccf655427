// The command server's window services over the main frame: documents
// opened for the server, copies and processing of open documents, file
// conversion, and the display, picture or print of a processed file.
// What the server opens is bounded: a path it opened before takes that
// document again (read anew unless it was changed), a file that cannot be
// read leaves no window, and beyond kMaxServerDocuments the unmodified
// document the server used least recently is closed; when all of them have
// been changed (processed), no further document is opened. Documents the
// user opened are never closed, and neither are changed ones.
#pragma once

#include "shell/CommandServer.h"

#include <cstdint>

class CMainFrame;
class CQuorXPSDoc;

class CCommandServerLink : public ICommandServerHost {
public:
    static constexpr int kMaxServerDocuments = 32;

    explicit CCommandServerLink(CMainFrame& frame);
    ~CCommandServerLink() override;

    bool OpenVamasDocument(const std::string& path) override;
    bool HasRoomForDocument(const std::string& path) override;
    bool SaveVamasFileCopy(const std::string& path, const std::string& copy) override;
    bool ProcessOpenVamasFile(const std::string& path, const std::string& command) override;
    [[nodiscard]] qx::CFileResult ConvertFile(std::string& path) override;
    bool DisplayFile(int mode, const std::string& path, const std::string& tff, const std::string& picture) override;
    void CloseApplication() override;

private:
    // A new document on the path, without the selections of the other files.
    CQuorXPSDoc* OpenNew(const std::string& path);
    // A document for the server on the path, counted in the bound; null
    // when the file cannot be read.
    CQuorXPSDoc* OpenForServer(const std::string& path);
    // The open VAMAS document whose file has this path; with `server_only`,
    // only one the server opened.
    CQuorXPSDoc* FindDocument(const std::string& path, bool server_only = false) const;
    void Use(CQuorXPSDoc& doc);
    // Closes the least recently used unmodified server documents while
    // there are more than the bound; `keep` stays.
    void KeepBound(const CQuorXPSDoc* keep);
    void Close(CQuorXPSDoc* doc);

    CMainFrame& m_frame;
    std::uint64_t m_uses = 0;
};

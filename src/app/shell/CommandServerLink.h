// The command server's window services over the main frame: documents
// opened for the server, copies and processing of open documents, file
// conversion, and the display, picture or print of a processed file.
#pragma once

#include "app/shell/CommandServer.h"

#include <memory>

class CConvertDispatcher;
class CMainFrame;
class CQuorXPSDoc;

class CCommandServerLink : public ICommandServerHost {
public:
    explicit CCommandServerLink(CMainFrame& frame);
    ~CCommandServerLink() override;

    bool OpenVamasDocument(const std::string& path) override;
    bool SaveVamasFileCopy(const std::string& path, const std::string& copy) override;
    bool ProcessOpenVamasFile(const std::string& path, const std::string& command) override;
    bool ConvertFile(std::string& path) override;
    bool DisplayFile(int mode, const std::string& path, const std::string& tff, const std::string& picture) override;
    void CloseApplication() override;

private:
    CQuorXPSDoc* OpenForServer(const std::string& path);
    // The open VAMAS document whose file has this path.
    CQuorXPSDoc* FindDocument(const std::string& path) const;

    CMainFrame& m_frame;
    std::unique_ptr<CConvertDispatcher> m_dispatcher;
};

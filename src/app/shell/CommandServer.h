// The command server: other programs drive the application over a TCP line
// protocol (open, process, save and convert VAMAS files, apply a template,
// build and save an RPT report, display, print or draw the result, export R
// text). It listens only when the parameter file sets a port, on 127.0.0.1
// unless the configuration names another address; one client at a time.
// Safety: an optional access token ("AUTH <token>" as the first line),
// paths confined to the allowed folders (symbolic links followed), QUIT only
// when enabled, over-long lines refused, a read time-out once a line has
// begun. Everything runs on the user-interface thread; replies never wait.
#pragma once

#include "platform/ClientConnection.h"
#include "platform/ServerSocket.h"

#include <memory>
#include <string>
#include <vector>

class CBatchProcessor;
class CVamasFile;

struct CCommandServerConfig {
    int port = -1;  // negative: no server
    std::string address = "127.0.0.1";
    std::string token;                         // empty: no AUTH line
    std::vector<std::string> allowed_folders;  // empty: the user's home folder
    bool allow_quit = false;
    int line_timeout_ms = 30000;

    // The server keys of the parameter file's lines: "server port number =",
    // "server address =", "server token =", "server allowed folder =" (one
    // per line, several allowed) and "server allow quit".
    static CCommandServerConfig FromParameterLines(const std::vector<std::string>& lines);
    // The user's home folder ($HOME), or "/" without one.
    static std::string HomeFolder();
};

// What the server asks of the windows; the shell implements it.
class ICommandServerHost {
public:
    virtual ~ICommandServerHost() = default;
    // Opens the path as a new VAMAS document; true when it has a file.
    virtual bool OpenVamasDocument(const std::string& path) = 0;
    // The open document whose path is `path` writes its file to `copy`.
    virtual bool SaveVamasFileCopy(const std::string& path, const std::string& copy) = 0;
    // The open document whose path is `path` applies the command word.
    virtual bool ProcessOpenVamasFile(const std::string& path, const std::string& command) = 0;
    // Converts an instrument file; `path` becomes the VAMAS file written.
    virtual bool ConvertFile(std::string& path) = 0;
    // Opens `path` and applies the tile-format file: mode 0 shows it
    // (minimised), 1 draws the page into the picture file `picture`, 2
    // prints it; modes 1 and 2 close the document again.
    virtual bool DisplayFile(int mode, const std::string& path, const std::string& tff, const std::string& picture) = 0;
    // Closes the application as its main window's close box does.
    virtual void CloseApplication() = 0;
};

class CCommandServer {
public:
    static constexpr std::size_t kMaxLine = 10000;

    CCommandServer(ICommandServerHost& host, CCommandServerConfig config);
    ~CCommandServer();
    CCommandServer(const CCommandServer&) = delete;
    CCommandServer& operator=(const CCommandServer&) = delete;

    // Listens when the configuration sets a port; false when it cannot.
    bool Start();
    bool IsListening() const;
    int Port() const;
    bool HasClient() const { return m_client != nullptr; }
    const CCommandServerConfig& GetConfig() const { return m_config; }

    // One protocol line: the reply ("" for none); `close` is set when the
    // client's connection ends with it.
    std::string Execute(const std::string& line, bool& close);
    // True when the path, with its symbolic links followed, lies within an
    // allowed folder.
    bool IsAllowedPath(const std::string& path) const;

    // The batch state, for tests.
    const std::string& GetReportText() const { return m_report_text; }

private:
    void OnAccept(std::unique_ptr<qx::IClientConnection> connection);
    void OnLine(const std::string& line);
    void CloseClient();
    void ResetBatchSet();

    std::string OpenFile(const std::string& line);
    std::string SaveFileCopy(const std::string& line);
    std::string ProcessFile(const std::string& line);
    std::string LoadTemplate(const std::string& line);
    std::string StoreName(const std::string& line, std::string& name);
    std::string SaveReport(const std::string& line);
    std::string Convert(const std::string& line);
    std::string Display(const std::string& line, int mode);
    std::string Apply(const std::string& line);
    std::string ExportR(const std::string& line);
    bool WriteReportFile() const;

    ICommandServerHost& m_host;
    CCommandServerConfig m_config;
    std::vector<std::string> m_allowed;  // allowed folders, resolved
    std::unique_ptr<qx::IServerSocket> m_listener;
    std::unique_ptr<qx::IClientConnection> m_client;
    bool m_authenticated = false;
    bool m_discarding = false;  // the rest of an over-long line is dropped

    std::unique_ptr<CBatchProcessor> m_template;
    std::string m_template_file_name;
    std::unique_ptr<CVamasFile> m_target_file;
    std::string m_target_file_name;
    std::string m_rpt_file_name;
    std::string m_tff_file_name;
    std::string m_report_file_name;
    std::string m_metafile_name;
    std::string m_report_text;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

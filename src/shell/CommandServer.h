// The command server: other programs drive the application over a TCP line
// protocol (open, process, save and convert VAMAS files, apply a template,
// build and save an RPT report, display, print or draw the result, export R
// text). It listens only when the parameter file sets a port, on 127.0.0.1
// unless the configuration names another address; one client at a time.
// Safety: an optional access token ("AUTH <token>" as the first line, at
// least 16 characters; any other line first is a failed guess, and after
// one no client is taken for a while), paths confined to the allowed
// folders (links followed; every file written, and every VAMAS, RPT and
// tile-format file read, opened through its checked folder; a conversion
// reads a private copy of the file's folder made through it), QUIT only
// when enabled, over-long lines refused, time-outs until the token and on a
// begun line, a client that does not read its replies held back, no
// control character echoed, files read with a warning never written back,
// the documents it opens bounded by the host. Everything runs on the
// user-interface thread; a command never waits for a person, never runs
// inside another and never runs while the program waits for the person's
// answer to a question of its own.
#pragma once

#include "platform/ClientConnection.h"
#include "platform/ConfinedFolders.h"
#include "platform/FileResult.h"
#include "platform/ServerSocket.h"

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CBatchProcessor;
class CVamasFile;

struct CCommandServerConfig {
    static constexpr std::size_t kMinTokenLength = 16;

    int port = -1;  // negative: no server
    std::string address = "127.0.0.1";
    std::string token;                         // empty: no AUTH line
    std::vector<std::string> allowed_folders;  // empty: the user's home folder (none without one)
    bool allow_quit = false;
    // A line begun and not ended, and the first line after connecting.
    int line_timeout_ms = 30000;
    // After a wrong token: the refused client is closed, and no client is
    // taken (a new one is told BUSY), for this long.
    int auth_failure_delay_ms = 1000;
    std::size_t max_unsent_bytes = 1 << 20;  // replies a client leaves unread before it is read no more

    // Read from the parameter file: a line names the port key.
    bool port_named = false;
    // What in the parameter file keeps the server from starting, in words:
    // a line that names a server key but is not of its form, a file not read
    // to its end.
    std::vector<std::string> problems;

    // The server keys of the parameter file's lines (CServerKeyLine), one
    // allowed folder per line. `cut_at_line`: the number of the line at
    // which reading the file stopped (0: read to its end).
    static CCommandServerConfig FromParameterLines(const std::vector<std::string>& lines,
                                                   std::size_t cut_at_line = 0);
    // Why a server with this configuration must not start, in words; empty
    // when it may.
    std::string StartupRefusal() const;
    // The user's home folder ($HOME); empty without one.
    static std::string HomeFolder();
};

// What the server asks of the windows; the shell implements it. Paths
// reach it resolved and checked.
class ICommandServerHost {
public:
    virtual ~ICommandServerHost() = default;
    // Opens the path as a VAMAS document, or takes the one the server opened
    // with that path before; true when it has a file. A document that cannot
    // read its file does not stay.
    virtual bool OpenVamasDocument(const std::string& path) = 0;
    // Whether OpenVamasDocument (or a display) may take a document for the
    // path: the server's documents are bounded.
    virtual bool HasRoomForDocument(const std::string& path) = 0;
    // The open document whose path is `path` writes its file to `copy`.
    virtual bool SaveVamasFileCopy(const std::string& path, const std::string& copy) = 0;
    // The open document whose path is `path` applies the command word.
    virtual bool ProcessOpenVamasFile(const std::string& path, const std::string& command) = 0;
    // Converts an instrument file; `path` becomes the VAMAS file written.
    [[nodiscard]] virtual qx::CFileResult ConvertFile(std::string& path) = 0;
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
    bool HasClient() const { return m_client != nullptr; }
    // True while the client's lines wait because it leaves its replies unread.
    bool IsClientReadingPaused() const { return m_client && m_client->IsReadingPaused(); }
    const CCommandServerConfig& GetConfig() const { return m_config; }

    // One protocol line of an authenticated client: the reply ("" for none);
    // `close` is set when the client's connection ends with it. No person
    // is asked anything meanwhile, and the files it writes and the VAMAS,
    // RPT and tile-format files it reads are opened through their checked
    // folders (CConfinedWrites).
    std::string Execute(const std::string& line, bool& close);
    // A reply as it goes on the wire: one line of printable text (every
    // control character, C1 ones included, every character that breaks or
    // reorders a line and every byte that is not valid UTF-8 become "?").
    static std::string Printable(const std::string& text);
    // The path with its links followed when it lies within an allowed
    // folder; empty otherwise.
    std::string ResolvePath(const std::string& path) const { return m_paths.Resolve(path); }

    // The batch state, for tests.
    const std::string& GetReportText() const { return m_report_text; }

private:
    void OnAccept(std::unique_ptr<qx::IClientConnection> connection);
    void OnLine(const std::string& line);
    void Authenticate(const std::string& line);
    // Runs the lines that wait, unless a command runs or a question is on
    // the screen (then they wait for it).
    void Serve();
    void HandleLine(const std::string& line);
    void Send(const std::string& text);
    void CloseClient();
    void ResetBatchSet();

    std::string Dispatch(const std::string& line, bool& close);
    std::string OpenFile(const std::string& line);
    std::string SaveFileCopy(const std::string& line);
    std::string ProcessFile(const std::string& line);
    std::string LoadTemplate(const std::string& line);
    std::string StoreName(const std::string& line, std::string& name);
    std::string SaveReport(const std::string& line);
    std::string Convert(const std::string& line);
    // The resolved file a CONVERT argument names, and the options after it;
    // empty when it lies outside the allowed folders.
    std::string InputOfConversion(const std::string& argument, std::string& options) const;
    std::string Display(const std::string& line, int mode);
    std::string Apply(const std::string& line);
    std::string ExportR(const std::string& line);
    bool WriteReportFile() const;
    // True when a stored resolved path still resolves to itself.
    bool StillAllowed(const std::string& resolved) const { return m_paths.StillResolves(resolved); }

    ICommandServerHost& m_host;
    CCommandServerConfig m_config;
    qx::CConfinedFolders m_paths;
    std::unique_ptr<qx::IServerSocket> m_listener;
    std::unique_ptr<qx::IClientConnection> m_client;
    bool m_authenticated = false;
    bool m_discarding = false;  // the rest of an over-long line is dropped
    bool m_refused = false;     // a failed AUTH: the client is being closed
    bool m_executing = false;   // a command runs: lines that arrive meanwhile wait
    bool m_resume_pending = false;  // the lines wait for a question's answer
    bool m_holding = false;         // the connection holds the client's further lines meanwhile
    std::deque<std::string> m_waiting;
    std::chrono::steady_clock::time_point m_refusing_until{};  // after a wrong token

    // Paths below are resolved (ResolvePath).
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

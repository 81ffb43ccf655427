/*
 * Serves one client at a time over a line-based connection: a line comes in, Execute picks the
 * command, and a reply line goes back. OnAccept greets the client and OnLine deals with over-long
 * lines and the token before a command is run. The commands share state: LOAD_TEMPLATE, LOAD_RPT
 * and LOAD_TFF prepare what APPLY and DISPLAY use, and APPLY leaves the target and the report text
 * that DISPLAY and SAVE_REPORT need. Paths sent by the client are checked against the allowed
 * folders before they are used.
 */
#include "app/shell/CommandServer.h"

#include "app/DecimalSettings.h"
#include "app/QuorXPSApp.h"
#include "app/shell/BatchProcessor.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "rpt/ReportCalc.h"
#include "rpt/RptOpenDocuments.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>

namespace fs = std::filesystem;

namespace {

// The reply repeats the client's line, so LOAD_RPT without a path gives "ERROR NoFile LOAD_RPT".
std::string Error(const char* reason, const std::string& line)
{
    return std::string("ERROR ") + reason + " " + line;
}

// The text after the first space; false when the line has none.
bool Argument(const std::string& line, std::string& argument)
{
    // Later spaces stay in the argument: "APPLY /d/my file.vms" gives "/d/my file.vms". A line
    // that ends in its only space gives an empty argument and still returns true, so callers test
    // for empty themselves.
    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
        return false;
    argument = line.substr(space + 1);
    return true;
}

// Compares without stopping at the first difference.
bool SameSecret(const std::string& a, const std::string& b)
{
    // A difference in length is recorded at the start, and the loop still runs over the longer
    // string with zeros in place of the missing characters.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

// The path with its symbolic links followed as far as it exists.
std::string Resolved(const std::string& path)
{
    // Failures are returned as an empty string, which IsAllowedPath refuses and the constructor
    // leaves out of its list.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return {};
    // The weak form accepts a path whose last parts do not exist yet, as is the case for an output
    // file about to be created.
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? std::string() : resolved.lexically_normal().string();
}

// Compares whole path components, so "/data/ab" is not within "/data/a", which a comparison of
// text prefixes would accept. The folder itself counts as within. Both arguments are expected to
// come from Resolved, because links and ".." are not followed here.
bool Within(const std::string& path, const std::string& folder)
{
    const fs::path p(path);
    const fs::path f(folder);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty())
            continue;  // the trailing separator of a folder
        if (pi == p.end() || *pi != *fi)
            return false;
    }
    return true;
}

// "path.vms" (any case) with `suffix` in place of its extension; empty when
// the name has no ".vms" extension.
std::string BesideVamas(const std::string& path, const std::string& suffix)
{
    // "/d/run.VMS" with the suffix "_copy.vms" gives "/d/run_copy.vms".
    const fs::path p(path);
    if (!qx::EqualsNoCase(p.extension().string(), ".vms") || p.stem().empty())
        return {};
    return (p.parent_path() / (p.stem().string() + suffix)).string();
}

} // namespace

// ---- Configuration ----------------------------------------------------------

std::string CCommandServerConfig::HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/");
}

CCommandServerConfig CCommandServerConfig::FromParameterLines(const std::vector<std::string>& lines)
{
    CCommandServerConfig config;
    // Finds the key anywhere in the line and returns the trimmed rest after it. The value may be
    // empty, so the callers that need one test for that.
    const auto value_after = [](const std::string& line, const char* key, std::string& value) {
        const std::size_t at = line.find(key);
        if (at == std::string::npos)
            return false;
        value = qx::Trim(std::string_view(line).substr(at + std::char_traits<char>::length(key)));
        return true;
    };
    // Lines that match no key are ignored. Folder lines add up, while for port, address and token
    // the last matching line wins. A port that cannot be parsed leaves the earlier value in place.
    for (const std::string& raw : lines) {
        const std::string line = qx::TrimRight(raw);
        std::string value;
        int port = 0;
        if (value_after(line, "server port number =", value) && qx::ParseIntPrefix(value, port))
            config.port = port;
        else if (value_after(line, "server address =", value) && !value.empty())
            config.address = value;
        else if (value_after(line, "server token =", value))
            config.token = value;
        else if (value_after(line, "server allowed folder =", value) && !value.empty())
            config.allowed_folders.push_back(value);
        else if (line.find("server allow quit") != std::string::npos)
            config.allow_quit = true;
    }
    return config;
}

// ---- Connection -------------------------------------------------------------

CCommandServer::CCommandServer(ICommandServerHost& host, CCommandServerConfig config)
    : m_host(host), m_config(std::move(config)), m_template(std::make_unique<CBatchProcessor>())
{
    // The home folder is used only when no folder is configured. Configured folders that cannot be
    // resolved are dropped, and if none is left, m_allowed is empty and every path is refused.
    std::vector<std::string> folders = m_config.allowed_folders;
    if (folders.empty())
        folders.push_back(CCommandServerConfig::HomeFolder());
    for (const std::string& folder : folders) {
        const std::string resolved = Resolved(folder);
        if (!resolved.empty())
            m_allowed.push_back(resolved);
    }
}

CCommandServer::~CCommandServer()
{
    // The callbacks hold a pointer to this server, so they are removed before its members go.
    if (m_client) {
        m_client->on_line = nullptr;
        m_client->on_closed = nullptr;
    }
}

bool CCommandServer::Start()
{
    // A negative port means that the server is not to be started.
    if (m_config.port < 0)
        return false;
    qx::ServerSpec spec;
    spec.port = m_config.port;
    spec.address = m_config.address;
    spec.max_clients = 1;
    spec.refusal_line = "QuorXPS BUSY";
    // One character more than a line may hold: a line that reaches it was
    // cut by the framing and is refused, with the rest of it.
    spec.max_line_length = kMaxLine + 1;
    spec.line_timeout_ms = m_config.line_timeout_ms;
    m_listener = qx::Desktop().Listen(spec, [this](std::unique_ptr<qx::IClientConnection> connection) {
        OnAccept(std::move(connection));
    });
    return IsListening();
}

bool CCommandServer::IsListening() const
{
    return m_listener && m_listener->IsListening();
}

int CCommandServer::Port() const
{
    return m_listener ? m_listener->Port() : -1;
}

void CCommandServer::OnAccept(std::unique_ptr<qx::IClientConnection> connection)
{
    if (!connection)
        return;
    // A second client is turned away here as well as by the listener's limit, so the session in
    // progress keeps its state.
    if (m_client) {
        connection->SendLine("QuorXPS BUSY");
        connection->Abort();
        return;
    }
    m_client = std::move(connection);
    // Without a configured token the client starts out authenticated; otherwise AUTH has to come
    // before the commands.
    m_authenticated = m_config.token.empty();
    m_discarding = false;
    m_client->on_line = [this](const std::string& line) { OnLine(line); };
    // The connection reports its end from inside its own code: it is
    // released afterwards.
    m_client->on_closed = [this, alive = std::weak_ptr<int>(m_alive), client = m_client.get()] {
        // By the time the posted call runs, the server may be gone or another client may have
        // connected. The weak pointer is tested before a member is touched, and the comparison
        // keeps a late call from closing the newer connection.
        qx::Desktop().Post([this, alive, client] {
            if (alive.lock() && m_client.get() == client)
                CloseClient();
        });
    };
    m_client->SendLine(std::string("QuorXPS OK ") + CVamasExp::kProgramVersion);
}

void CCommandServer::CloseClient()
{
    if (!m_client)
        return;
    // Detached first, so that Abort cannot report the end of the connection back into this object
    // while it is being released.
    m_client->on_line = nullptr;
    m_client->on_closed = nullptr;
    m_client->Abort();
    m_client.reset();
}

void CCommandServer::OnLine(const std::string& line)
{
    if (!m_client)
        return;
    // An over-long line arrives in several pieces. The first one gets the error reply, further
    // full pieces are dropped silently, and the first piece within the limit is the tail of that
    // line: it is dropped too and ends the discarding. Without this the tail would be run as a
    // command.
    if (line.size() > kMaxLine) {
        if (!m_discarding)
            m_client->SendLine("ERROR LineTooLong");
        m_discarding = true;
        return;
    }
    if (m_discarding) {
        m_discarding = false;  // the end of the over-long line
        return;
    }
    if (!m_authenticated) {
        // The whole line is compared, with the word AUTH and one space in front of the token, so
        // extra spaces make it fail.
        if (SameSecret(line, "AUTH " + m_config.token)) {
            m_authenticated = true;
            m_client->SendLine("OK");
        } else {
            m_client->SendLine("ERROR AuthenticationFailed");
            // One wrong line ends the connection; the client has to connect again for another try.
            CloseClient();
        }
        return;
    }
    bool close = false;
    const std::string reply = Execute(line, close);
    // The client is tested again because a command runs host code, and the connection may have
    // been released before it returned. An empty reply means that nothing is sent.
    if (!reply.empty() && m_client)
        m_client->SendLine(reply);
    if (close)
        CloseClient();
}

// ---- Commands ---------------------------------------------------------------

std::string CCommandServer::Execute(const std::string& line, bool& close)
{
    close = false;
    // DISCONNECT and QUIT must match the whole line; the words below need only begin it.
    if (line == "DISCONNECT") {
        close = true;
        return {};
    }
    if (line == "QUIT") {
        if (!m_config.allow_quit)
            return Error("InvalidCommand", line);
        close = true;
        // Posted so that OnLine can finish and close the client before the application starts to
        // shut down. The weak pointer covers a server destroyed in the meantime.
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                m_host.CloseApplication();
        });
        return {};
    }
    // Tests whether the line begins with the word. None of the words below is the beginning of
    // another, so the order of the tests does not matter; keep that in mind when adding a command.
    const auto is = [&line](const char* word) { return line.rfind(word, 0) == 0; };
    if (is("VERSION"))
        return std::string("OK QuorXPS ") + CVamasExp::kProgramVersion;
    if (is("NEW_BATCH_SET")) {
        ResetBatchSet();
        return "OK";
    }
    if (is("DISPLAY"))
        return Display(line, 0);
    if (is("OPEN_VAMASFILE"))
        return OpenFile(line);
    if (is("SAVE_VAMASFILE"))
        return SaveFileCopy(line);
    if (is("PROC_VAMASFILE"))
        return ProcessFile(line);
    if (is("LOAD_TEMPLATE"))
        return LoadTemplate(line);
    if (is("LOAD_RPT"))
        return StoreName(line, m_rpt_file_name);
    if (is("SAVE_REPORT"))
        return SaveReport(line);
    if (is("CONVERT"))
        return Convert(line);
    if (is("LOAD_TFF"))
        return StoreName(line, m_tff_file_name);
    if (is("PRINT")) {
        // Drops the name left by an earlier FPRINT, which would otherwise be passed to the host
        // with this command.
        m_metafile_name.clear();
        return Display(line, 2);
    }
    if (is("FPRINT"))
        return Display(line, 1);
    if (is("APPLY"))
        return Apply(line);
    if (is("EXPORT_R"))
        return ExportR(line);
    return Error("InvalidCommand", line);
}

bool CCommandServer::IsAllowedPath(const std::string& path) const
{
    if (path.empty())
        return false;
    // The resolved form is compared, so a path with ".." or a symbolic link is judged by where it
    // leads.
    const std::string resolved = Resolved(path);
    if (resolved.empty())
        return false;
    return std::any_of(m_allowed.begin(), m_allowed.end(),
                       [&resolved](const std::string& folder) { return Within(resolved, folder); });
}

void CCommandServer::ResetBatchSet()
{
    // A new object also drops the loaded template, so APPLY fails until LOAD_TEMPLATE has
    // succeeded again.
    m_template = std::make_unique<CBatchProcessor>();
    m_template_file_name.clear();
    m_target_file.reset();
    m_target_file_name.clear();
    m_rpt_file_name.clear();
    m_tff_file_name.clear();
    m_report_file_name.clear();
    m_metafile_name.clear();
}

std::string CCommandServer::OpenFile(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("NoFile", line);
    path = qx::Trim(path);
    if (path.empty())
        return Error("FailedToReadFile", line);
    if (!IsAllowedPath(path))
        return Error("PathNotAllowed", line);
    return m_host.OpenVamasDocument(path) ? "OK" : Error("FailedToReadFile", line);
}

std::string CCommandServer::SaveFileCopy(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("NoFile", line);
    path = qx::Trim(path);
    const std::string copy = BesideVamas(path, "_copy.vms");
    if (path.empty() || copy.empty())
        return Error("FailedToSaveFile", line);
    // Both names are checked, since the copy may itself be a link to another place.
    if (!IsAllowedPath(path) || !IsAllowedPath(copy))
        return Error("PathNotAllowed", line);
    return m_host.SaveVamasFileCopy(path, copy) ? "OK" : Error("FailedToSaveFile", line);
}

std::string CCommandServer::ProcessFile(const std::string& line)
{
    std::string rest = line;
    std::string word;
    std::string path;
    std::size_t space = rest.find(' ');
    // Splits the line into command, word and path at the first two spaces: "PROC_VAMASFILE X /d/a
    // b.vms" gives "X" and "/d/a b.vms". Two spaces after the command leave both parts empty and
    // the line is refused.
    if (space != std::string::npos && space > 0) {
        rest = rest.substr(space + 1);
        space = rest.find(' ');
        if (space != std::string::npos && space > 0) {
            word = rest.substr(0, space);
            path = rest.substr(space + 1);
        }
    }
    word = qx::Trim(word);
    path = qx::Trim(path);
    if (word.empty() || path.empty())
        return Error("NoFile or NoCmd", line);
    if (!IsAllowedPath(path))
        return Error("PathNotAllowed", line);
    return m_host.ProcessOpenVamasFile(path, word) ? "OK" : Error("FailedToSaveFile", line);
}

std::string CCommandServer::LoadTemplate(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("NoFile", line);
    // Cleared before the checks, so the name is set only while a template is loaded.
    m_template_file_name.clear();
    if (!IsAllowedPath(path)) {
        // A refused path also discards the earlier template; a later APPLY then reports a failure
        // and does not use the old one.
        m_template = std::make_unique<CBatchProcessor>();
        return Error("PathNotAllowed", line);
    }
    // With false, a template that has no analysis is accepted here. Its block count is compared
    // only when it is applied.
    if (!m_template->LoadTemplate(path, false))
        return Error("FailedToReadFile", line);
    m_template_file_name = path;
    return "OK";
}

// Only remembers the name; whether the file can be read shows when a later command uses it. A line
// without an argument leaves the earlier name in place, while an empty or refused one clears it.
std::string CCommandServer::StoreName(const std::string& line, std::string& name)
{
    std::string path;
    if (!Argument(line, path)) {
        return Error("NoFile", line);
    }
    name = qx::TrimLeft(path);
    if (name.empty())
        return Error("NoFile", line);
    if (!IsAllowedPath(name)) {
        name.clear();
        return Error("PathNotAllowed", line);
    }
    return "OK";
}

std::string CCommandServer::SaveReport(const std::string& line)
{
    const std::string reply = StoreName(line, m_report_file_name);
    // StoreName reports success by exactly this text, so the two must change together.
    if (reply != "OK")
        return reply;
    return WriteReportFile() ? "OK" : Error("WriteRPTFailed", line);
}

bool CCommandServer::WriteReportFile() const
{
    if (m_report_file_name.empty())
        return false;
    // The report goes through the atomic writer and counts as written only if Commit succeeds. The
    // text is that of the latest APPLY that got as far as its report.
    qx::CAtomicFileWriter writer(m_report_file_name);
    if (!writer.Open())
        return false;
    writer.Write(m_report_text);
    return writer.Commit();
}

std::string CCommandServer::Convert(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("NoFile", line);
    path = qx::TrimLeft(path);
    if (path.empty())
        return Error("NoFile", line);
    if (GetQuorXPSApp() == nullptr)
        return Error("SystemProblem", line);
    if (!IsAllowedPath(path))
        return Error("PathNotAllowed", line);
    if (!m_host.ConvertFile(path))
        return Error("ConversionFailed", line);
    return "OK " + path;
}

std::string CCommandServer::Display(const std::string& line, int mode)
{
    // Mode 0 is DISPLAY, 1 is FPRINT and 2 is PRINT. Only FPRINT takes a file name from its line;
    // the other two ignore what follows the word.
    if (mode == 1) {
        const std::string reply = StoreName(line, m_metafile_name);
        if (reply != "OK")
            return reply;
    }
    const char* failure = mode == 1 ? "FailedToPrint" : "FailedToDisplay";
    // Needs a target from APPLY and a name from LOAD_TFF, so both commands have to come first.
    if (!m_target_file || m_tff_file_name.empty())
        return Error(failure, line);
    return m_host.DisplayFile(mode, m_target_file_name, m_tff_file_name, m_metafile_name) ? "OK"
                                                                                          : Error(failure, line);
}

std::string CCommandServer::Apply(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("FileMissing", line);
    // The earlier target is dropped before the checks, so after a refused or unreadable path
    // DISPLAY fails and does not show the previous file.
    m_target_file.reset();
    m_target_file_name.clear();
    if (!IsAllowedPath(path))
        return Error("PathNotAllowed", line);
    m_target_file = CVamasFile::Open(path, false);
    if (!m_target_file)
        return Error("FailedToReadFile", line);
    m_target_file_name = path;

    // A failed write leaves the file on disk as it was.
    if (!m_template->GetTemplate() || !m_template->ApplyTemplate(*m_target_file) || !m_target_file->Write(path))
        return Error("ProcessingFailed", line);

    // Reached only after the target has been written, so an APPLY that fails earlier keeps the
    // previous report. The text is not accumulated: it covers one file.
    m_report_text.clear();
    // Runs after Write, so the estimated errors are available to the report but are not in the
    // file just saved.
    CBatchProcessor::EstimateRegionErrors(*m_target_file);
    if (!m_rpt_file_name.empty()) {
        // The RPT file is read again at each APPLY, so changes made to it between two commands
        // take effect.
        const std::vector<std::string> lines = rpt::ReadRptFile(m_rpt_file_name);
        CReportCalc items(m_target_file.get());
        rpt::EvaluateRptForFile(&items, true, lines, m_report_text, rpt::DecimalsOf(GetDecimalSettings()));
    }
    return "OK";
}

std::string CCommandServer::ExportR(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("FileMissing", line);
    if (!IsAllowedPath(path))
        return Error("PathNotAllowed", line);
    const std::string output = BesideVamas(path, "_r.txt");
    if (output.empty())
        return Error("FailedToExportFile", line);
    // The output has its own check, because an existing file of that name may be a link that leads
    // out of the allowed folders.
    if (!IsAllowedPath(output))
        return Error("PathNotAllowed", line);
    std::unique_ptr<CVamasFile> file = CVamasFile::Open(path, false);
    if (!file || file->GetNumberOfBlocks() == 0)
        return Error("FailedToExportFile", line);
    std::vector<int> blocks(static_cast<std::size_t>(file->GetNumberOfBlocks()));
    // All blocks are exported in file order: 3 blocks give 0, 1, 2.
    std::iota(blocks.begin(), blocks.end(), 0);
    return file->WriteR(output, blocks) ? "OK" : Error("FailedToExportFile", line);
}

#include "shell/CommandServer.h"

#include "app/AppLibraries.h"
#include "app/ApplicationLinks.h"
#include "app/QuorXPSApp.h"
#include "app/ServerKeyLine.h"
#include "exports/RExport.h"
#include "platform/DesktopReporter.h"
#include "processing/ReadVamasFile.h"
#include "settings/DecimalSettings.h"
#include "shell/BatchProcessor.h"
#include "platform/AtomicFileWriter.h"
#include "platform/ConfinedReadFolder.h"
#include "platform/ConfinedWrites.h"
#include "platform/DesktopServices.h"
#include "platform/ModalScope.h"
#include "platform/StringUtil.h"
#include "platform/UnattendedScope.h"
#include "rpt/ReportCalc.h"
#include "rpt/RptOpenDocuments.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numeric>

namespace fs = std::filesystem;

namespace {

std::string Error(const char* reason, const std::string& line)
{
    return std::string("ERROR ") + reason + " " + line;
}

// The text after the first space; false when the line has none.
bool Argument(const std::string& line, std::string& argument)
{
    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
        return false;
    argument = line.substr(space + 1);
    return true;
}

// Compares without stopping at the first difference.
bool SameSecret(const std::string& a, const std::string& b)
{
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        difference |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
    return difference == 0;
}

// "path.vms" (any case) with `suffix` in place of its extension; empty when
// the name has no ".vms" extension.
std::string BesideVamas(const std::string& path, const std::string& suffix)
{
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
    return home && *home ? std::string(home) : std::string();
}

CCommandServerConfig CCommandServerConfig::FromParameterLines(const std::vector<std::string>& lines,
                                                             std::size_t cut_at_line)
{
    using Key = CServerKeyLine::Key;
    CCommandServerConfig config;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CServerKeyLine read = CServerKeyLine::Read(lines[i]);
        if (read.key == Key::None)
            continue;
        config.port_named = config.port_named || read.key == Key::Port;
        if (!read.valid) {
            // The line is not repeated: it may hold the token.
            config.problems.push_back(
                read.key == Key::Unknown
                    ? qx::Format("Line %d of the parameter file begins with \"server\" but is none of the command "
                                 "server settings (%s).",
                                 static_cast<int>(i + 1), CServerKeyLine::Form(read.key))
                    : qx::Format("Line %d of the parameter file names a command server setting but is not of its "
                                 "form \"%s\".",
                                 static_cast<int>(i + 1), CServerKeyLine::Form(read.key)));
            continue;
        }
        switch (read.key) {
        case Key::Port: config.port = read.port; break;
        case Key::Address: config.address = read.value; break;
        case Key::Token: config.token = read.value; break;
        case Key::AllowedFolder: config.allowed_folders.push_back(read.value); break;
        case Key::AllowQuit: config.allow_quit = read.allow_quit; break;
        case Key::None:
        case Key::Unknown: break;
        }
    }
    if (cut_at_line > 0)
        config.problems.push_back(qx::Format("Line %d of the parameter file is longer than 4095 characters; the lines "
                                             "after it are not read.",
                                             static_cast<int>(cut_at_line)));
    return config;
}

std::string CCommandServerConfig::StartupRefusal() const
{
    if (!problems.empty()) {
        std::string text;
        for (const std::string& problem : problems)
            text += problem + "\n";
        return text + "The command server is not started.";
    }
    if (port < 1 || port > 65535)
        return qx::Format("The command server port %d is outside 1 to 65535: the command server is not started.", port);
    if (!token.empty() && token.size() < kMinTokenLength)
        return qx::Format("The command server token is shorter than %d characters: the command server is not started.",
                          static_cast<int>(kMinTokenLength));
    return {};
}

// ---- Connection -------------------------------------------------------------

namespace {

std::vector<std::string> AllowedFolders(const CCommandServerConfig& config)
{
    if (!config.allowed_folders.empty())
        return config.allowed_folders;
    // Without a home folder nothing is allowed.
    const std::string home = CCommandServerConfig::HomeFolder();
    return home.empty() ? std::vector<std::string>() : std::vector<std::string>{home};
}

} // namespace

CCommandServer::CCommandServer(ICommandServerHost& host, CCommandServerConfig config)
    : m_host(host), m_config(std::move(config)), m_paths(AllowedFolders(m_config)),
      m_template(std::make_unique<CBatchProcessor>())
{
}

CCommandServer::~CCommandServer()
{
    if (m_client) {
        m_client->on_line = nullptr;
        m_client->on_closed = nullptr;
    }
}

bool CCommandServer::Start()
{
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
    // A client that sends nothing, or never the token, does not keep the one
    // place: it is admitted by its first line, with a token by AUTH only.
    spec.admission_timeout_ms = m_config.line_timeout_ms;
    spec.max_unsent_bytes = m_config.max_unsent_bytes;
    m_listener = qx::Desktop().Listen(spec, [this](std::unique_ptr<qx::IClientConnection> connection) {
        OnAccept(std::move(connection));
    });
    return IsListening();
}

bool CCommandServer::IsListening() const
{
    return m_listener && m_listener->IsListening();
}

void CCommandServer::OnAccept(std::unique_ptr<qx::IClientConnection> connection)
{
    if (!connection)
        return;
    // One client at a time, and none for a while after a wrong token, however
    // soon the guessing client closed.
    if (m_client || std::chrono::steady_clock::now() < m_refusing_until) {
        connection->SendLine("QuorXPS BUSY");
        connection->Abort();
        return;
    }
    m_client = std::move(connection);
    m_authenticated = m_config.token.empty();
    m_discarding = false;
    m_refused = false;
    m_holding = false;
    m_waiting.clear();
    m_client->on_line = [this](const std::string& line) { OnLine(line); };
    // The connection reports its end from inside its own code: it is
    // released afterwards.
    m_client->on_closed = [this, alive = std::weak_ptr<int>(m_alive), client = m_client.get()] {
        qx::Desktop().Post([this, alive, client] {
            if (alive.lock() && m_client.get() == client)
                CloseClient();
        });
    };
    m_client->SendLine(std::string("QuorXPS OK ") + CVamasExp::kProgramVersion);
}

void CCommandServer::CloseClient()
{
    m_waiting.clear();
    if (!m_client)
        return;
    m_client->on_line = nullptr;
    m_client->on_closed = nullptr;
    m_client->Abort();
    m_client.reset();
}

std::string CCommandServer::Printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            out += lead < 0x20 || lead == 0x7F ? '?' : static_cast<char>(lead);
            ++i;
            continue;
        }
        // One UTF-8 sequence: its length, and the range of its second byte
        // that excludes overlong forms, surrogates and values beyond U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        std::uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = byte(i + k);
            valid = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += '?';  // a byte that is not part of valid UTF-8
            ++i;
            continue;
        }
        // C1 controls (NEL among them), line and paragraph separators, and the
        // marks and controls that reorder text.
        const bool unsafe = code <= 0x9F || code == 0x061C || code == 0x200E || code == 0x200F ||
                            (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
        if (unsafe)
            out += '?';
        else
            out.append(text, i, length);
        i += length;
    }
    return out;
}

void CCommandServer::Send(const std::string& text)
{
    if (m_client)
        m_client->SendLine(Printable(text));
}

void CCommandServer::OnLine(const std::string& line)
{
    if (!m_client || m_refused)
        return;
    // The token is checked at once: it runs no command.
    if (!m_authenticated) {
        Authenticate(line);
        return;
    }
    // A line that arrives while a command runs waits for it to finish, so
    // that no command changes the state another one still uses. The client
    // is admitted by the first line served: one held while a question is on
    // the screen does not admit it.
    m_waiting.push_back(line);
    Serve();
}

void CCommandServer::Authenticate(const std::string& line)
{
    if (line.size() <= kMaxLine && SameSecret(line, "AUTH " + m_config.token)) {
        m_authenticated = true;
        m_client->Admit();
        Send("OK");
        return;
    }
    // Any other line (an over-long one too) is a wrong guess: the client is
    // closed after a while, and no client is taken until then.
    Send("ERROR AuthenticationFailed");
    m_refused = true;
    m_waiting.clear();
    m_refusing_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_config.auth_failure_delay_ms);
    m_client->CloseAfter(m_config.auth_failure_delay_ms);
}

void CCommandServer::Serve()
{
    if (m_executing)
        return;  // the command that runs serves them when it is done
    while (m_client && !m_refused) {
        if (qx::CModalScope::IsActive()) {
            if (m_waiting.empty())
                return;
            // The program waits for the person's answer to a question of its
            // own: no command may change what the question is about, and the
            // client's further lines wait in the network.
            if (!m_holding) {
                m_holding = true;
                m_client->HoldLines(true);
            }
            if (!m_resume_pending) {
                m_resume_pending = true;
                qx::CModalScope::WhenEnded([this, alive = std::weak_ptr<int>(m_alive)] {
                    if (!alive.lock())
                        return;
                    m_resume_pending = false;
                    Serve();
                });
            }
            return;
        }
        if (m_holding) {
            // The lines released join the queue after those that waited.
            m_holding = false;
            m_client->HoldLines(false);
            continue;
        }
        if (m_waiting.empty())
            return;
        const std::string next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_client->Admit();
        HandleLine(next);
    }
}

void CCommandServer::HandleLine(const std::string& line)
{
    if (line.size() > kMaxLine) {
        if (!m_discarding)
            Send("ERROR LineTooLong");
        m_discarding = true;
        return;
    }
    if (m_discarding) {
        m_discarding = false;  // the end of the over-long line
        return;
    }
    const qx::IClientConnection* client = m_client.get();
    bool close = false;
    const std::string reply = Execute(line, close);
    // The client may have gone (and another come) meanwhile.
    if (m_client.get() != client)
        return;
    if (!reply.empty())
        Send(reply);
    if (close)
        CloseClient();
}

// ---- Commands ---------------------------------------------------------------

std::string CCommandServer::Execute(const std::string& line, bool& close)
{
    close = false;
    const bool outer = !m_executing;
    m_executing = true;
    std::string reply;
    {
        // Nobody may be at the screen: no question waits for an answer, and
        // files read take the last answer given to the default-angle question.
        qx::CUnattendedScope unattended;
        if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
            angle->Suppress();
        // Files written, and files read through CConfinedRead, are opened
        // through their checked folders.
        qx::CConfinedWrites confined(m_paths);
        reply = Dispatch(line, close);
    }
    if (outer)
        m_executing = false;
    return reply;
}

std::string CCommandServer::Dispatch(const std::string& line, bool& close)
{
    if (line == "DISCONNECT") {
        close = true;
        return {};
    }
    if (line == "QUIT") {
        if (!m_config.allow_quit)
            return Error("InvalidCommand", line);
        close = true;
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock())
                m_host.CloseApplication();
        });
        return {};
    }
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

void CCommandServer::ResetBatchSet()
{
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
    const std::string resolved = ResolvePath(path);
    if (resolved.empty())
        return Error("PathNotAllowed", line);
    if (!m_host.HasRoomForDocument(resolved))
        return Error("TooManyDocuments", line);
    return m_host.OpenVamasDocument(resolved) ? "OK" : Error("FailedToReadFile", line);
}

std::string CCommandServer::SaveFileCopy(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("NoFile", line);
    path = qx::Trim(path);
    if (path.empty() || BesideVamas(path, "_copy.vms").empty())
        return Error("FailedToSaveFile", line);
    const std::string resolved = ResolvePath(path);
    const std::string copy = resolved.empty() ? std::string() : ResolvePath(BesideVamas(resolved, "_copy.vms"));
    if (copy.empty())
        return Error("PathNotAllowed", line);
    return m_host.SaveVamasFileCopy(resolved, copy) ? "OK" : Error("FailedToSaveFile", line);
}

std::string CCommandServer::ProcessFile(const std::string& line)
{
    std::string rest = line;
    std::string word;
    std::string path;
    std::size_t space = rest.find(' ');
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
    const std::string resolved = ResolvePath(path);
    if (resolved.empty())
        return Error("PathNotAllowed", line);
    // Only a document open on the path (with its file) is processed.
    return m_host.ProcessOpenVamasFile(resolved, word) ? "OK" : Error("FileNotOpen", line);
}

std::string CCommandServer::LoadTemplate(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("NoFile", line);
    m_template_file_name.clear();
    const std::string resolved = ResolvePath(path);
    if (resolved.empty()) {
        m_template = std::make_unique<CBatchProcessor>();
        return Error("PathNotAllowed", line);
    }
    // Its companions count only within the allowed folders too.
    if (!m_template->LoadTemplate(resolved, &m_paths))
        return Error("FailedToReadFile", line);
    m_template_file_name = resolved;
    return "OK";
}

std::string CCommandServer::StoreName(const std::string& line, std::string& name)
{
    std::string path;
    if (!Argument(line, path))
        return Error("NoFile", line);
    name = qx::TrimLeft(path);
    if (name.empty())
        return Error("NoFile", line);
    name = ResolvePath(name);
    if (name.empty())
        return Error("PathNotAllowed", line);
    return "OK";
}

std::string CCommandServer::SaveReport(const std::string& line)
{
    const std::string reply = StoreName(line, m_report_file_name);
    if (reply != "OK")
        return reply;
    return WriteReportFile() ? "OK" : Error("WriteRPTFailed", line);
}

bool CCommandServer::WriteReportFile() const
{
    if (m_report_file_name.empty())
        return false;
    qx::CAtomicFileWriter writer(m_report_file_name);
    if (!writer.Open())
        return false;
    writer.Write(qx::WithCrLfLineEnds(m_report_text));
    return writer.Commit();
}

std::string CCommandServer::InputOfConversion(const std::string& argument, std::string& options) const
{
    // The argument is the file, and may go on with the readers' options
    // (" -anode Mg"): the longest beginning that names an existing file.
    options.clear();
    std::vector<std::size_t> ends{argument.size()};
    for (std::size_t blank = argument.rfind(" -"); blank != std::string::npos && blank > 0;
         blank = argument.rfind(" -", blank - 1))
        ends.push_back(blank);
    for (const std::size_t end : ends) {
        const std::string resolved = ResolvePath(qx::TrimRight(argument.substr(0, end)));
        std::error_code error;
        if (!resolved.empty() && fs::exists(fs::symlink_status(resolved, error))) {
            options = argument.substr(end);
            return resolved;
        }
    }
    return ResolvePath(argument);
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
    std::string options;
    const std::string input = InputOfConversion(path, options);
    if (input.empty())
        return Error("PathNotAllowed", line);
    // The readers open the file, and the files beside it, by path: they read
    // a private copy of its folder, made through the checked folder, and
    // what they write goes back through it.
    qx::CConfinedReadFolder work(m_paths, input);
    if (!work.IsOpen())
        return Error("ConversionFailed", line) + " (" + work.GetError() + ")";
    std::string converted = work.Path() + options;
    qx::CFileResult result;
    {
        qx::CConfinedWrites within_copy(work.WorkFolders());
        result = m_host.ConvertFile(converted);
    }
    if (!result.Ok()) {
        // Why, where the converter said: its reason, else what it told the
        // person (nobody may be at the screen), on the reply's one line.
        std::string why = !result.reason.empty() ? result.reason
                          : result.warnings.empty() ? std::string()
                                                    : result.warnings.front();
        std::replace_if(why.begin(), why.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        why = qx::Trim(why);
        return Error("ConversionFailed", line) + (why.empty() ? "" : " (" + why + ")");
    }
    std::string placed;
    if (!work.PutBack(converted, placed))
        return Error("ConversionFailed", line) + " (" + work.GetError() + ")";
    return "OK " + placed;
}

std::string CCommandServer::Display(const std::string& line, int mode)
{
    if (mode == 1) {
        const std::string reply = StoreName(line, m_metafile_name);
        if (reply != "OK")
            return reply;
    }
    const char* failure = mode == 1 ? "FailedToPrint" : "FailedToDisplay";
    if (!m_target_file || m_tff_file_name.empty())
        return Error(failure, line);
    if (!StillAllowed(m_target_file_name) || !StillAllowed(m_tff_file_name) ||
        (mode == 1 && !StillAllowed(m_metafile_name)))
        return Error("PathNotAllowed", line);
    if (mode == 0 && !m_host.HasRoomForDocument(m_target_file_name))
        return Error("TooManyDocuments", line);
    return m_host.DisplayFile(mode, m_target_file_name, m_tff_file_name, m_metafile_name) ? "OK"
                                                                                          : Error(failure, line);
}

std::string CCommandServer::Apply(const std::string& line)
{
    std::string path;
    if (!Argument(line, path))
        return Error("FileMissing", line);
    m_target_file.reset();
    m_target_file_name.clear();
    path = ResolvePath(path);
    if (path.empty())
        return Error("PathNotAllowed", line);
    m_target_file = OpenVamasFile(path, false, nullptr, GetAppProgressOwner(), GetAppHelpPath(),
                                 GetAppElementLibraries(), &qx::DesktopReporter(), GetAppAngleQuestion());
    if (!m_target_file)
        return Error("FailedToReadFile", line);
    // What a damaged file would be written back as is not what it holds:
    // it is left as it was.
    if (const std::string warning = CBatchProcessor::ReadWarning(*m_target_file); !warning.empty()) {
        m_target_file.reset();
        return Error("ReadWarning", line) + " (" + warning + ")";
    }
    // A failed processing step leaves the file on disk as it was, and no
    // target: DISPLAY, PRINT and FPRINT then refuse rather than show the
    // unprocessed file as the result.
    if (!m_template->GetTemplate() || !m_template->ApplyTemplate(*m_target_file) || !StillAllowed(path) ||
        !m_target_file->Write(path, GetAppProgressOwner()).Ok()) {
        m_target_file.reset();
        return Error("ProcessingFailed", line);
    }
    m_target_file_name = path;

    m_report_text.clear();
    CBatchProcessor::EstimateRegionErrors(*m_target_file);
    if (!m_rpt_file_name.empty()) {
        if (!StillAllowed(m_rpt_file_name))
            return Error("PathNotAllowed", line);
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
    path = ResolvePath(path);
    if (path.empty())
        return Error("PathNotAllowed", line);
    if (BesideVamas(path, "_r.txt").empty())
        return Error("FailedToExportFile", line);
    const std::string output = ResolvePath(BesideVamas(path, "_r.txt"));
    if (output.empty())
        return Error("PathNotAllowed", line);
    std::unique_ptr<CVamasFile> file =
        OpenVamasFile(path, false, nullptr, GetAppProgressOwner(), GetAppHelpPath(),
                                 GetAppElementLibraries(), &qx::DesktopReporter(), GetAppAngleQuestion());
    if (!file || file->GetNumberOfBlocks() == 0)
        return Error("FailedToExportFile", line);
    std::vector<int> blocks(static_cast<std::size_t>(file->GetNumberOfBlocks()));
    std::iota(blocks.begin(), blocks.end(), 0);
    return r_export::WriteFile(*file, output, blocks) ? "OK" : Error("FailedToExportFile", line);
}

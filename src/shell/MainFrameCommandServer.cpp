#include "shell/MainFrame.h"

#include "app/QuorXPSApp.h"
#include "shell/CommandServer.h"
#include "shell/CommandServerLink.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"

bool CMainFrame::StartCommandServer()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr)
        return false;
    std::size_t cut_at_line = 0;
    const std::vector<std::string> lines = CQuorXPSApp::ReadParameterLines(app->GetParameterFilePath(), &cut_at_line);
    CCommandServerConfig config = CCommandServerConfig::FromParameterLines(lines, cut_at_line);
    // Wanted when the port is set, or named by a line that does not read
    // (which is said rather than taken as "no server"). A negative port read
    // from a sound line is the way to switch the server off: nothing is said.
    if (app->m_server_port < 0 && (!config.port_named || (config.port < 0 && config.problems.empty())))
        return false;
    if (app->m_server_port >= 0)
        config.port = app->m_server_port;
    if (const std::string refusal = config.StartupRefusal(); !refusal.empty()) {
        qx::Desktop().Message(refusal, qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return false;
    }
    m_command_server_link = std::make_unique<CCommandServerLink>(*this);
    m_command_server = std::make_unique<CCommandServer>(*m_command_server_link, config);
    if (m_command_server->Start())
        return true;
    // A port that cannot be bound (taken, or no sockets): the program runs
    // without a server, and says so, since a client would find none there.
    qx::Desktop().Message(qx::Format("The command server cannot listen on %s port %d.", config.address.c_str(),
                                     config.port),
                          qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    m_command_server.reset();
    return false;
}

bool CMainFrame::OnClose()
{
    if (!qx::CMainWindow::OnClose())
        return false;
    // The windows are gone: lines still waiting reach no command.
    m_command_server.reset();
    m_command_server_link.reset();
    return true;
}

#include "shell/MainFrame.h"

#include "app/QuorXPSApp.h"
#include "shell/CommandServer.h"
#include "shell/CommandServerLink.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"

bool CMainFrame::StartCommandServer()
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr || app->m_server_port < 0)
        return false;
    CCommandServerConfig config =
        CCommandServerConfig::FromParameterLines(CQuorXPSApp::ReadParameterLines(app->GetParameterFilePath()));
    config.port = app->m_server_port;
    if (const std::string refusal = config.StartupRefusal(); !refusal.empty()) {
        qx::Desktop().Message(refusal, qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return false;
    }
    m_command_server_link = std::make_unique<CCommandServerLink>(*this);
    m_command_server = std::make_unique<CCommandServer>(*m_command_server_link, config);
    if (m_command_server->Start())
        return true;
    qx::Desktop().Message(qx::Format("The command server cannot listen on %s port %d.", config.address.c_str(),
                                     config.port),
                          qx::MsgButtons::Ok, qx::MsgIcon::Warning);
    m_command_server.reset();
    return false;
}

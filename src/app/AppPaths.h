// The application's install root and the settings folder named after it,
// for code that needs them and nothing else of the application.
#pragma once

#include <optional>
#include <string>

// CQuorXPSApp::GetHelpPath of the application; nothing while none exists.
std::optional<std::string> GetAppHelpPath();
// CQuorXPSApp::GetSettingsDirectory of the application; empty while none
// exists or its root names no settings folder.
std::string GetAppSettingsDirectory();

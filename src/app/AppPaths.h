// The settings folder named after the application's install root, for code
// that needs it and nothing else of the application.
#pragma once

#include <string>

// CQuorXPSApp::GetSettingsDirectory of the application; empty while none
// exists or its root names no settings folder.
std::string GetAppSettingsDirectory();
// CQuorXPSApp::GetTempFilePath of the application; empty while none exists.
std::string GetAppTempFilePath();

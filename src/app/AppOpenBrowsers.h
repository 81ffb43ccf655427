// The application's open documents and browsers and what it tracks of them,
// for the windows that reach them through the application.
#pragma once

#include "dataops/OpenBrowsers.h"

// The application's open documents and browsers; null without an application
// or before its shell has set them.
IOpenBrowsers* GetAppOpenBrowsers();
// CQuorXPSApp::BroadcastKeyState of the application; 0 without one.
int BroadcastAppKeyState(int virtual_key, int transition);
// True while the command server opens a file (its browser starts with no
// block selected and leaves the other files' selections).
bool IsAppServerOpeningFile();

// What printed pages and pictures take from the application, for code that
// needs nothing else of it.
#pragma once

#include <string>

class CVamasFile;

// CQuorXPSApp::GetPrintFootnote of the application for the file (null for
// none); empty without an application.
std::string GetAppPrintFootnote(const CVamasFile* file);

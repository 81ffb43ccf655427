// The libraries of lines the application loaded, for the model's look-ups
// of lines, cross-sections, quantification entries and exact masses; each
// null without an application object.
#pragma once

#include <string>

class CElementLib;

// The main element library.
CElementLib* GetAppElementLibrary();
CElementLib* GetAppCrossSectionLibrary();
CElementLib* GetAppQuantLibrary();
CElementLib* GetAppExactMassLibrary();
// The index of the main library's entry named `name`, or -1.
int FindAppLibraryEntry(const std::string& name);

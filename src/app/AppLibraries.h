// The libraries of lines and the isotope masses the application loaded,
// which the user interface hands down to the model's look-ups of lines,
// cross-sections, quantification entries and masses; each null without an
// application object.
#pragma once

#include "elements/ElementLibraries.h"

#include <string>

class CElementLib;
class CIsotopeMassTable;
namespace qx {
class IReporter;
}

// Every library at once, for handing down to the model.
CElementLibraries GetAppElementLibraries();
// The main element library.
CElementLib* GetAppElementLibrary();
CElementLib* GetAppCrossSectionLibrary();
CElementLib* GetAppQuantLibrary();
CElementLib* GetAppExactMassLibrary();
CIsotopeMassTable* GetAppIsotopeMassTable();
// The index of the main library's entry named `name`, or -1.
int FindAppLibraryEntry(const std::string& name);
// The mass of a formula over the isotope table (CQuorXPSApp::GetFormulaMass);
// 0 without an application.
double GetAppFormulaMass(const std::string& formula, qx::IReporter* report_to);

// The application's element libraries and isotope table, for code that
// uses them and nothing else of the application. Each is null (a lookup -1,
// a mass 0) while no application exists.
#pragma once

#include <string>

class CElementLib;
class CIsotopeMassTable;

CElementLib* GetAppElementLibrary();
CElementLib* GetAppCrossSectionLibrary();
CElementLib* GetAppQuantLibrary();
CElementLib* GetAppExactMassLibrary();
CIsotopeMassTable* GetAppIsotopeMassTable();
// The index of the main library's entry named `name`, or -1.
int FindAppLibraryEntry(const std::string& name);
// CQuorXPSApp::GetFormulaMass of the application.
double GetAppFormulaMass(const std::string& formula, bool report_errors);

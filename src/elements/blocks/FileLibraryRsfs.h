// The sensitivity factors of a file's regions and components refilled from
// the element library that names them.
#pragma once

class CElementLib;
class CVamasFile;

// Refills every region and component that `library` names (sensitivity
// factors for the file's source-analyser angle); 1, nothing changed
// without a library.
int UpdateRSFsFromElementLibrary(CVamasFile& file, const CElementLib* library);

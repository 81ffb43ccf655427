// What the application object asks of its windows: the documents that
// show VAMAS files. The program's shell answers (with its own VAMAS
// documents); without one (tests of the model, batch tools) the answers are
// empty.
#pragma once

#include "platform/FileResult.h"

#include <string>

class CVamasFile;
namespace qx {
class CDocument;
}

class IApplicationShell {
public:
    virtual ~IApplicationShell() = default;
    // Opens the path as a VAMAS document (a failed read still opens one,
    // showing why); null when none could be created.
    virtual qx::CDocument* OpenVamasDocument(const std::string& path) = 0;
    // A new empty VAMAS document in its own window; null on failure.
    virtual qx::CDocument* NewVamasDocument() = 0;
    // The current file of the first open VAMAS document whose current file
    // has exactly this path; null when none has.
    virtual CVamasFile* FindOpenVamasFile(const std::string& path) = 0;
    // Converts an instrument file into a VAMAS file: `path` becomes the
    // file written (unchanged for a file no converter takes, a VAMAS file
    // among them); the result says whether and why it failed.
    [[nodiscard]] virtual qx::CFileResult ConvertFile(std::string& path) { return {}; }
    // The view whose window holds progress bars while files are read and
    // written (the active browser view); null when none is active.
    virtual const void* ProgressOwner() = 0;
};

// The shell the application was given; null without an application or shell.
IApplicationShell* GetAppShell();
// CQuorXPSApp::OpenVamasDocument and NewVamasDocument of the application;
// null without an application or shell.
qx::CDocument* OpenAppVamasDocument(const std::string& path);
qx::CDocument* NewAppVamasDocument();

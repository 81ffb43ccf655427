// What an operation that builds a new VAMAS file hands back: the file (null
// when nothing is to be opened), the name for its document and path, and a
// message for the user when the input was unsuitable.
#pragma once

#include "vamas/VamasFile.h"

#include <memory>
#include <string>

struct CNewFileResult {
    std::unique_ptr<CVamasFile> file;
    std::string name;     // the new document's title
    std::string path;     // the file's path (no folder; nothing is written)
    std::string message;  // shown in a message box when not empty
    bool modified = true;  // the new document is marked modified

    explicit operator bool() const { return file != nullptr; }

    // Takes the finished file: its path set, its blocks renumbered.
    void Take(std::unique_ptr<CVamasFile> finished, std::string title, std::string file_path)
    {
        name = std::move(title);
        path = std::move(file_path);
        finished->SetPath(path);
        finished->RenumberBlocks();
        file = std::move(finished);
    }
};

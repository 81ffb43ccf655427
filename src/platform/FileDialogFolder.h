// Where a file dialog opens: the folder its caller names, else the folder of
// the name it offers, else the folder the person last worked in (the folder
// of the document last activated or of the file last chosen in a dialog).
#pragma once

#include <string>

namespace qx {

struct FileDialogSpec;

// The folder to open `spec`'s dialog in; empty when nothing names one.
std::string FileDialogStartFolder(const FileDialogSpec& spec);
// The same for a folder chooser asked to start in `initial_dir`.
std::string FolderDialogStartFolder(const std::string& initial_dir);
// The person works where `path` is: a file (its folder) or, with `is_folder`, a folder.
void NoteWorkingFolder(const std::string& path, bool is_folder = false);
std::string WorkingFolder();
void ForgetWorkingFolder();  // a fresh start (tests)
// The folder part of `path` ("/" and "\" both separate); empty without one.
std::string FolderOfPath(const std::string& path);

}  // namespace qx

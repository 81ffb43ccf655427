/*
 * Picks a dialog's starting folder by testing candidates on disk in turn, and remembers one
 * working folder for the whole process behind a mutex. NoteWorkingFolder ignores paths that lead
 * to no existing folder. WorkingFolder checks again on reading, since the folder may have gone in
 * between.
 */
#include "platform/FileDialogFolder.h"

#include "platform/DesktopServices.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace qx {
namespace {

// The folder the person last worked in.
struct WorkingFolderState {
    std::mutex mutex;
    std::string folder;
};

WorkingFolderState& State()
{
    static WorkingFolderState state;
    return state;
}

bool IsFolder(const std::string& path)
{
    // With an error_code a failed lookup answers false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

std::string FolderOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return {};
    // A separator at index 0 is the root: "/a.vms" gives "/", while "/data/a.vms" gives "/data".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileDialogStartFolder(const FileDialogSpec& spec)
{
    if (IsFolder(spec.initial_dir))
        return spec.initial_dir;
    if (const std::string folder = FolderOfPath(spec.default_name); IsFolder(folder))
        return folder;
    return WorkingFolder();
}

std::string FolderDialogStartFolder(const std::string& initial_dir)
{
    return IsFolder(initial_dir) ? initial_dir : WorkingFolder();
}

void NoteWorkingFolder(const std::string& path, bool is_folder)
{
    const std::string folder = is_folder ? path : FolderOfPath(path);
    if (!IsFolder(folder))
        return;
    std::lock_guard lock(State().mutex);
    State().folder = folder;
}

std::string WorkingFolder()
{
    std::string folder;
    {
        // Only the copy is made under the lock; the disk check runs after it is released.
        std::lock_guard lock(State().mutex);
        folder = State().folder;
    }
    return IsFolder(folder) ? folder : std::string();
}

void ForgetWorkingFolder()
{
    std::lock_guard lock(State().mutex);
    State().folder.clear();
}

}  // namespace qx

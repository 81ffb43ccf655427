// A private working copy of the folder that holds a file named by outside
// input, for readers that open that file, and the files beside it, by path.
// The folder is opened once and checked on its descriptor; the file (a
// regular file, not a link), the regular files beside it and its subfolders
// down to kMaxDepth levels are copied (hard-linked where the file system
// allows) from that open folder into a new folder of the temporary folder
// that only this user can enter; links are never followed. A folder or link
// swapped in after the check therefore changes nothing the readers see.
// PutBack writes the files the readers made or changed there back into the
// folder through the same descriptor. The working folder is removed with
// this object; it is named after the process that made it, and a folder of
// this user whose process has ended (killed mid-way) is removed when the next
// working folder is made.
#pragma once

#include "platform/ConfinedFolders.h"

#include <cstdint>
#include <map>
#include <string>

namespace qx {

class CConfinedReadFolder {
public:
    static constexpr int kMaxDepth = 2;                         // subfolder levels copied
    static constexpr std::size_t kMaxEntries = 10000;           // names in the folder and its copied subfolders
    static constexpr std::uintmax_t kMaxCopiedBytes = 1ull << 30;  // bytes copied where no link can be made

    // `path`: the file, its folders' links followed (CConfinedFolders::Resolve).
    CConfinedReadFolder(const CConfinedFolders& folders, const std::string& path);
    ~CConfinedReadFolder();
    CConfinedReadFolder(const CConfinedReadFolder&) = delete;
    CConfinedReadFolder& operator=(const CConfinedReadFolder&) = delete;

    // False when the file is refused or the copy could not be made (GetError says why).
    bool IsOpen() const { return !m_copy.empty(); }
    const std::string& GetError() const { return m_error; }
    // The working copy of the file.
    const std::string& Path() const { return m_copy; }
    // The working folder (the copy of the file's folder) as a confined set,
    // for the scope the readers run in.
    const CConfinedFolders& WorkFolders() const { return m_work_folders; }

    // Writes every file the readers made or changed in the working folder
    // (links and new folders aside) back into the file's folder and sets
    // `placed` to where `written`, a path in the working folder, now lies
    // (a path outside it is kept). Must run within a CConfinedWrites scope
    // of the allowed folders. False when a file cannot be written back.
    bool PutBack(const std::string& written, std::string& placed);

private:
    struct Copied {
        std::uintmax_t device = 0;
        std::uintmax_t inode = 0;
        long long size = 0;
        long long modified_ns = 0;
    };
    bool Mirror(int from, int to, const std::string& relative, int depth);
    bool CopyFile(int from, int to, const std::string& name, const std::string& relative);
    bool PutBackFolder(int work, const std::string& relative);
    bool PutBackFile(int work, const std::string& name, const std::string& relative);
    bool Fail(std::string error);

    std::string m_name;          // the file's name
    std::string m_folder_path;   // the file's folder as resolved
    int m_folder = -1;           // the file's folder, open
    std::string m_root;          // the private temporary folder
    std::string m_work;          // the working folder within it
    std::string m_copy;
    CConfinedFolders m_work_folders;
    std::map<std::string, Copied> m_copied;  // by path relative to the working folder
    std::size_t m_entries = 0;
    std::uintmax_t m_copied_bytes = 0;
    std::string m_error;
};

}  // namespace qx

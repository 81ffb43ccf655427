// While one is alive, the files its thread writes through CAtomicFileWriter,
// and reads through CConfinedRead, stay within a set of folders: a file
// whose folder lies outside them, or whose name is a symbolic link, is
// refused. The check is made on the folder once it is open, and the file is
// created, renamed or opened relative to that open folder, so a link put in
// after an earlier check of the path changes nothing. Scopes nest; the
// innermost one holds.
#pragma once

namespace qx {

class CConfinedFolders;

class CConfinedWrites {
public:
    explicit CConfinedWrites(const CConfinedFolders& folders);
    ~CConfinedWrites();
    CConfinedWrites(const CConfinedWrites&) = delete;
    CConfinedWrites& operator=(const CConfinedWrites&) = delete;

    // The folders of this thread's innermost scope, or null.
    static const CConfinedFolders* Current();

private:
    const CConfinedFolders* m_previous;
};

}  // namespace qx

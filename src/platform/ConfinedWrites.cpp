/*
 * Holds the calling thread's innermost folder set by address, so the set must outlive its scope;
 * scopes unwind in reverse order.
 */
#include "platform/ConfinedWrites.h"

namespace qx {

namespace {
thread_local const CConfinedFolders* t_folders = nullptr;
}

CConfinedWrites::CConfinedWrites(const CConfinedFolders& folders) : m_previous(t_folders)
{
    t_folders = &folders;
}

CConfinedWrites::~CConfinedWrites()
{
    t_folders = m_previous;
}

const CConfinedFolders* CConfinedWrites::Current()
{
    return t_folders;
}

}  // namespace qx

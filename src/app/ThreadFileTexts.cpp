/*
 * Keeps a per-thread stack of these objects; destroy them on their own thread, newest first.
 */
#include "app/ThreadFileTexts.h"

namespace {
thread_local CThreadFileTexts* t_current = nullptr;
}

CThreadFileTexts::CThreadFileTexts() : m_previous(t_current)
{
    t_current = this;
}

CThreadFileTexts::~CThreadFileTexts()
{
    t_current = m_previous;
}

CThreadFileTexts* CThreadFileTexts::Current()
{
    return t_current;
}

/*
 * Counts the live scopes and queues tasks while the count is above zero; the destructor that
 * brings it back to zero posts them in their order of arrival.
 */
#include "platform/ModalScope.h"

#include "platform/DesktopServices.h"

#include <utility>
#include <vector>

namespace qx {

namespace {

// Neither this count nor the task list is locked, so both stay on one thread.
int g_depth = 0;

std::vector<std::function<void()>>& Waiting()
{
    static std::vector<std::function<void()>> tasks;
    return tasks;
}

}  // namespace

CModalScope::CModalScope()
{
    ++g_depth;
}

CModalScope::~CModalScope()
{
    if (--g_depth > 0 || Waiting().empty())
        return;
    // Posted, not run: the code that asked goes on first.
    std::vector<std::function<void()>> tasks = std::exchange(Waiting(), {});
    for (std::function<void()>& task : tasks)
        Desktop().Post(std::move(task));
}

bool CModalScope::IsActive()
{
    return g_depth > 0;
}

void CModalScope::WhenEnded(std::function<void()> task)
{
    if (g_depth > 0)
        Waiting().push_back(std::move(task));
    else
        Desktop().Post(std::move(task));
}

}  // namespace qx

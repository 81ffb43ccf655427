#include "pages/display/DisplayPagesTarget.h"

namespace {
IDisplayPagesTarget* g_target = nullptr;
}

IDisplayPagesTarget* GetDisplayPagesTarget()
{
    return g_target;
}

void SetDisplayPagesTarget(IDisplayPagesTarget* target)
{
    g_target = target;
}

/*
 * Holds one process-wide, unowned pointer to the target, null until one is set.
 */
#include "pages/elements/ElementPagesTarget.h"

namespace {
IElementPagesTarget* g_target = nullptr;
}  // namespace

IElementPagesTarget* GetElementPagesTarget()
{
    return g_target;
}

void SetElementPagesTarget(IElementPagesTarget* target)
{
    g_target = target;
}

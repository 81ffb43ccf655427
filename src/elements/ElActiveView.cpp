/*
 * Publishes one non-owning view pointer atomically; a view must outlive its registration here.
 */
#include "elements/ElActiveView.h"

#include <atomic>

namespace {
std::atomic<CElActiveView*> g_active_view{nullptr};
}

CElActiveView* CElActiveView::Get()
{
    return g_active_view.load();
}

void CElActiveView::Set(CElActiveView* view)
{
    g_active_view.store(view);
}

#include "app/QuorXPSApp.h"

#include <atomic>

namespace {
std::atomic<CQuorXPSApp*> g_app{nullptr};
}

CQuorXPSApp::CQuorXPSApp() : m_previous_app(g_app.exchange(this))
{
}

CQuorXPSApp::~CQuorXPSApp()
{
    CQuorXPSApp* self = this;
    g_app.compare_exchange_strong(self, m_previous_app);
}

void CQuorXPSApp::SetErrorText(const std::string& text)
{
    m_last_error_text = text;
}

CQuorXPSApp* GetQuorXPSApp()
{
    return g_app.load();
}

/*
 * Passes an exception's message to the application as its error text.
 */
#include "vamas/VamasException.h"

#include "app/QuorXPSApp.h"

void CVamasException::StoreMessage() const
{
    if (CQuorXPSApp* app = GetQuorXPSApp(); app != nullptr && m_message != nullptr)
        app->SetErrorText(m_message);
}

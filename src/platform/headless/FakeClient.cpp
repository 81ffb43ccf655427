/*
 * Plays the client of an in-memory connection, running the server's handlers synchronously inside
 * Send and Close. Both ends work on one shared state, so a handler can change it in the middle of
 * a call.
 */
#include "platform/headless/FakeClient.h"

namespace qx {

void CFakeClient::Send(std::string_view bytes)
{
    if (!m_state->open)
        return;
    for (const std::string& line : m_state->assembler.Feed(bytes)) {
        // Held lines are already framed and keep their order.
        if (m_state->held) {
            m_state->held_lines.push_back(line);
            continue;
        }
        IClientConnection* conn = m_state->server_side;
        // Checked again for each line, since the handler of the one before may have closed or
        // dropped the connection.
        if (!conn || !m_state->open)
            return;
        if (conn->on_line) {
            auto handler = conn->on_line;  // the handler may destroy the connection
            handler(line);
        }
    }
}

void CFakeClient::SendLine(std::string_view text)
{
    Send(CLineAssembler::Frame(text));
}

std::vector<std::string> CFakeClient::Received() const
{
    return m_state->sent;
}

bool CFakeClient::IsOpen() const
{
    return m_state->open;
}

void CFakeClient::Close()
{
    if (!m_state->open)
        return;
    // Cleared before the handler runs, so a nested Close returns at once.
    m_state->open = false;
    if (IClientConnection* conn = m_state->server_side; conn && conn->on_closed) {
        auto handler = conn->on_closed;
        handler();
    }
}

}  // namespace qx

/*
 * Joins an in-memory client and server through one shared HeadlessConnectionState. Connect makes
 * the state, hands the accept handler a connection on it and returns a client on the same state,
 * so both ends see the same lines and open flag. The server keeps weak pointers only, to count
 * clients against the limit; the connection itself belongs to the accept handler.
 */
#include "platform/headless/HeadlessServer.h"

#include <algorithm>

namespace qx {
namespace {

// The server's end of an in-memory connection.
class CHeadlessConnection : public IClientConnection {
public:
    explicit CHeadlessConnection(std::shared_ptr<HeadlessConnectionState> state) : m_state(std::move(state))
    {
        m_state->server_side = this;
    }
    ~CHeadlessConnection() override
    {
        // The client may keep the state longer than this object lives, so the back pointer is
        // cleared here.
        m_state->server_side = nullptr;
        m_state->open = false;
    }
    bool SendLine(const std::string& text) override
    {
        if (!m_state->open)
            return false;
        m_state->sent.push_back(text);
        return true;
    }
    void Abort() override { m_state->open = false; }
    void CloseAfter(int delay_ms) override
    {
        // No clock here: the delay is recorded and the connection ends at once.
        if (!m_state->open)
            return;
        m_state->close_delay_ms = delay_ms;
        m_state->open = false;
        if (on_closed) {
            // Copied because the handler may destroy this connection, and on_closed with it.
            auto handler = on_closed;
            handler();
        }
    }
    bool IsOpen() const override { return m_state->open; }
    void Admit() override { m_state->admitted = true; }
    void HoldLines(bool hold) override
    {
        m_state->held = hold;
        // Released: the lines that waited, in order, while nothing holds them again.
        const std::shared_ptr<HeadlessConnectionState> state = m_state;
        // The server_side test comes before on_line: once a handler has destroyed this connection,
        // the loop ends through the local state without touching a member.
        while (!state->held && !state->held_lines.empty() && state->open && state->server_side == this && on_line) {
            // Taken off the queue before the handler runs, so a nested HoldLines(false) goes on
            // with the next line instead of delivering this one twice.
            const std::string line = state->held_lines.front();
            state->held_lines.erase(state->held_lines.begin());
            auto handler = on_line;  // the handler may destroy this connection
            handler(line);
        }
    }

private:
    std::shared_ptr<HeadlessConnectionState> m_state;
};

}  // namespace

CHeadlessServer::CHeadlessServer(ServerSpec spec, AcceptHandler on_accept)
    : m_spec(std::move(spec)), m_on_accept(std::move(on_accept))
{
}

CHeadlessServer::~CHeadlessServer()
{
    if (on_destroyed)
        on_destroyed();
}

std::shared_ptr<CFakeClient> CHeadlessServer::Connect()
{
    // Ended connections are dropped first, so that their places count as free below.
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const auto& w) {
                                           auto s = w.lock();
                                           return !s || !s->open || !s->server_side;
                                       }),
                        m_connections.end());
    auto state = std::make_shared<HeadlessConnectionState>(m_spec.max_line_length);
    // With max_clients 2 and two live connections the third is refused; zero or less sets no
    // limit.
    if (m_spec.max_clients > 0 && static_cast<int>(m_connections.size()) >= m_spec.max_clients) {
        if (!m_spec.refusal_line.empty())
            state->sent.push_back(m_spec.refusal_line);
        state->open = false;
        return std::make_shared<CFakeClient>(state);
    }
    m_connections.push_back(state);
    auto connection = std::make_unique<CHeadlessConnection>(state);
    // If nobody keeps the connection, its destructor closes the state and the client comes back
    // closed.
    if (m_on_accept)
        m_on_accept(std::move(connection));
    return std::make_shared<CFakeClient>(state);
}

}  // namespace qx

// A listening TCP socket on a non-blocking POSIX socket that the event loop
// watches: it binds to the numeric IPv4 or IPv6 address of its spec
// (127.0.0.1 by default; an address that does not parse or a port in use
// leaves it not listening), hands each accepted connection to its owner, and
// answers a client beyond the allowed number with the refusal line before
// closing it.
#pragma once

#include "platform/ServerSocket.h"

#include <memory>

class QObject;
class QSocketNotifier;

namespace qx::qt {

class CQtServer : public IServerSocket {
public:
    CQtServer(ServerSpec spec, AcceptHandler on_accept);
    ~CQtServer() override;
    bool IsListening() const override { return m_fd >= 0; }
    // The bound port, also when the spec asked for any (0); 0 when not listening.
    int Port() const override { return m_port; }

private:
    bool Listen();
    void OnNewConnection();
    // Sends the refusal line to an accepted socket and closes it.
    void Refuse(int fd) const;

    ServerSpec m_spec;
    AcceptHandler m_on_accept;
    int m_fd = -1;
    int m_port = 0;
    // Owns the notifier and outlives this object until the event loop has
    // left any of its signals.
    QObject* m_context = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::shared_ptr<int> m_open_count = std::make_shared<int>(0);
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace qx::qt

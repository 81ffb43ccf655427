// A listening socket of the headless desktop that tests connect to in
// memory (CHeadlessDesktop::ConnectClient): it serves at most max_clients
// clients and answers a further one with the refusal line, as the Qt one does.
#pragma once

#include "platform/ServerSocket.h"
#include "platform/headless/FakeClient.h"

#include <functional>
#include <memory>
#include <vector>

namespace qx {

class CHeadlessServer : public IServerSocket {
public:
    CHeadlessServer(ServerSpec spec, AcceptHandler on_accept);
    ~CHeadlessServer() override;
    bool IsListening() const override { return true; }
    int Port() const override { return m_spec.port; }

    // A new client connects: accepted, or refused with the refusal line.
    std::shared_ptr<CFakeClient> Connect();
    std::function<void()> on_destroyed;

private:
    ServerSpec m_spec;
    AcceptHandler m_on_accept;
    std::vector<std::weak_ptr<HeadlessConnectionState>> m_connections;
};

}  // namespace qx

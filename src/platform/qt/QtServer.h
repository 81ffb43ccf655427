// A listening socket on QTcpServer: it binds to the address of its spec
// (127.0.0.1 by default), hands each accepted connection to its owner, and
// answers a client beyond the allowed number with the refusal line before
// closing it.
#pragma once

#include "platform/ServerSocket.h"

#include <QTcpServer>

#include <memory>

namespace qx::qt {

class CQtServer : public IServerSocket {
public:
    CQtServer(ServerSpec spec, AcceptHandler on_accept);
    ~CQtServer() override;
    bool IsListening() const override { return m_server.isListening(); }
    int Port() const override { return m_server.serverPort(); }

private:
    void OnNewConnection();

    ServerSpec m_spec;
    AcceptHandler m_on_accept;
    QTcpServer m_server;
    std::shared_ptr<int> m_open_count = std::make_shared<int>(0);
};

}  // namespace qx::qt

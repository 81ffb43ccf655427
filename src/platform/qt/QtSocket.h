// Listening socket and client connections on QTcpServer and QTcpSocket:
// notifications arrive from the event loop, lines are framed by
// CLineAssembler, and nothing ever waits for the network.
#pragma once

#include "platform/LineAssembler.h"
#include "platform/SocketServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace qx::qt {

class CQtConnection : public IClientConnection {
public:
    CQtConnection(QTcpSocket* socket, std::size_t max_line, std::shared_ptr<int> open_count);
    ~CQtConnection() override;
    bool SendLine(const std::string& text) override;
    void Abort() override;
    bool IsOpen() const override;

private:
    void OnReadyRead();
    void OnClosed();
    void Release();

    QPointer<QTcpSocket> m_socket;
    CLineAssembler m_assembler;
    std::shared_ptr<int> m_open_count;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_counted = true;
    bool m_failed = false;
};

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

// A client connection on a QTcpSocket: the bytes it receives are framed
// into lines by CLineAssembler and reported from the event loop; sending a
// line writes it with CR LF and flushes. Nothing ever waits for the network.
#pragma once

#include "platform/LineAssembler.h"
#include "platform/ServerSocket.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace qx::qt {

class CQtConnection : public IClientConnection {
public:
    // `line_timeout_ms` > 0: a line begun and not ended within that time
    // closes the connection (reported as closed).
    CQtConnection(QTcpSocket* socket, std::size_t max_line, std::shared_ptr<int> open_count, int line_timeout_ms = 0);
    ~CQtConnection() override;
    bool SendLine(const std::string& text) override;
    void Abort() override;
    bool IsOpen() const override;

private:
    void OnReadyRead();
    void OnClosed();
    void OnLineTimeout();
    void Release();

    QPointer<QTcpSocket> m_socket;
    QPointer<QTimer> m_line_timer;
    CLineAssembler m_assembler;
    std::shared_ptr<int> m_open_count;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_counted = true;
    bool m_failed = false;
};

}  // namespace qx::qt

// A client connection on a QTcpSocket: the bytes it receives are framed
// into lines by CLineAssembler and reported from the event loop; sending a
// line writes it with CR LF and flushes. Nothing ever waits for the network.
// Reading stops while more replies than the spec allows wait to be sent
// (the peer does not read them) and goes on once they have left; the
// socket's own read buffer is bounded, so a peer that keeps sending meanwhile
// is held back by the network.
#pragma once

#include "platform/LineAssembler.h"
#include "platform/ServerSocket.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>
#include <memory>

namespace qx::qt {

class CQtConnection : public IClientConnection {
public:
    // The spec's time-outs close the connection (reported as closed): a line
    // begun and not ended in time, or no admission in time after the
    // connection.
    CQtConnection(QTcpSocket* socket, const ServerSpec& spec, std::shared_ptr<int> open_count);
    ~CQtConnection() override;
    bool SendLine(const std::string& text) override;
    void Abort() override;
    void CloseAfter(int delay_ms) override;
    bool IsOpen() const override;
    void Admit() override;
    void HoldLines(bool hold) override;
    bool IsReadingPaused() const override { return m_paused; }

private:
    void OnReadyRead();
    void OnBytesWritten();
    // Reports the lines that wait, until none is left or reading pauses;
    // false when the connection went away meanwhile.
    bool Deliver();
    // `line_ended`: a line ended since the last call.
    void UpdateLineTimer(bool line_ended = false);
    void OnTimeout();
    void OnClosed();
    void Release();
    QTimer* NewTimer(int interval_ms);

    QPointer<QTcpSocket> m_socket;
    QPointer<QTimer> m_line_timer;
    QPointer<QTimer> m_admission_timer;
    CLineAssembler m_assembler;
    std::deque<std::string> m_lines;  // complete, not yet reported
    std::size_t m_max_unsent;
    std::shared_ptr<int> m_open_count;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_counted = true;
    bool m_failed = false;
    bool m_paused = false;
    bool m_held = false;
    bool m_closing = false;
    bool m_delivering = false;
};

}  // namespace qx::qt

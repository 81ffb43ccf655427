// A client connection on a non-blocking POSIX socket that the event loop
// watches: the bytes it receives, at most 64 KB a read, are framed into lines
// by CLineAssembler and reported from the event loop; sending a line writes
// it with CR LF at once, and what the network does not take yet waits here
// and leaves when it can. Nothing ever waits for the network, and a peer
// gone away raises no signal.
// Reading stops while more replies than the spec allows wait to be sent
// (the peer does not read them) and goes on once half of them have left;
// while reading stops, a peer that keeps sending is held back by the network.
// While the owner holds the lines, a peer that closes is still noticed, and
// the admission time still runs.
#pragma once

#include "platform/LineAssembler.h"
#include "platform/ServerSocket.h"

#include <deque>
#include <memory>
#include <string>

class QObject;
class QSocketNotifier;
class QTimer;

namespace qx::qt {

class CQtConnection : public IClientConnection {
public:
    // Takes over `fd`, a connected non-blocking socket, and closes it when
    // destroyed. The spec's time-outs close the connection (reported as
    // closed): a line begun and not ended in time, or no admission in time
    // after the connection.
    CQtConnection(int fd, const ServerSpec& spec, std::shared_ptr<int> open_count);
    ~CQtConnection() override;
    bool SendLine(const std::string& text) override;
    void Abort() override;
    void CloseAfter(int delay_ms) override;
    bool IsOpen() const override;
    void Admit() override;
    void HoldLines(bool hold) override;
    bool IsReadingPaused() const override { return m_paused; }
    // Shuts the sending side of `fd` and drops what the peer sent that nobody
    // read, so that the close that follows resets nothing ahead of the last line.
    static void EndSending(int fd);

private:
    // Reads once (unless reading stops) and reports the lines completed.
    void OnReadable();
    void OnWritable();
    // Reports the lines that wait, until none is left or reading pauses;
    // false when the connection went away meanwhile.
    bool Deliver();
    // `line_ended`: a line ended since the last call.
    void UpdateLineTimer(bool line_ended = false);
    // The notifiers watch for what the state asks: reading unless it stops,
    // writing while output waits.
    void UpdateNotifiers();
    void OnTimeout();
    // While lines are held nothing is read: the peer's close is noticed by
    // asking the socket whether it was hung up.
    void CheckHangup();
    void OnClosed();
    void Release();
    QTimer* NewTimer(int interval_ms);
    std::size_t Unsent() const { return m_out.size() - m_out_sent; }
    // Hands the output that waits to the network as far as it takes it;
    // false when the connection failed.
    bool Flush();
    // The socket failed outside the event loop's call: it is closed now and
    // reported closed from the event loop.
    void Fail();
    // Closes the socket once the output that waits has left.
    void Disconnect();
    // Closes the socket now; output that waits is dropped.
    void CloseSocket();

    int m_fd;
    // Parent of the notifiers and timers; it outlives this object until the
    // event loop has left their signals.
    QObject* m_context;
    QSocketNotifier* m_reader = nullptr;
    QSocketNotifier* m_writer = nullptr;
    QTimer* m_line_timer = nullptr;
    QTimer* m_admission_timer = nullptr;
    QTimer* m_hangup_timer = nullptr;  // runs while lines are held
    QTimer* m_drain_timer = nullptr;   // bounds the wait of a peer that ended its sending while held
    CLineAssembler m_assembler;
    std::deque<std::string> m_lines;  // complete, not yet reported
    std::string m_out;                // output not yet taken by the network, from m_out_sent on
    std::size_t m_out_sent = 0;
    std::size_t m_max_unsent;
    std::shared_ptr<int> m_open_count;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_counted = true;
    bool m_failed = false;
    bool m_paused = false;
    bool m_held = false;
    bool m_peer_sent_all = false;  // the peer ended its sending while its lines were held
    bool m_closing = false;        // CloseAfter: the delay runs
    bool m_disconnecting = false;  // closes once the output has left
    bool m_delivering = false;
};

}  // namespace qx::qt

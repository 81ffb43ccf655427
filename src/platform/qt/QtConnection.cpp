#include "platform/qt/QtConnection.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qx::qt {

namespace {

// What one read takes from the socket.
constexpr std::size_t kReadChunk = 64 * 1024;
// Output storage kept for the next replies once all has left.
constexpr std::size_t kKeptOutputCapacity = 1 << 20;
// How often a connection whose lines are held asks whether the peer closed.
constexpr int kHangupCheckMs = 100;

bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

CQtConnection::CQtConnection(int fd, const ServerSpec& spec, std::shared_ptr<int> open_count)
    : m_fd(fd), m_context(new QObject), m_assembler(spec.max_line_length), m_max_unsent(spec.max_unsent_bytes),
      m_open_count(std::move(open_count))
{
    ++*m_open_count;
    const std::weak_ptr<bool> alive = m_alive;
    m_reader = new QSocketNotifier(fd, QSocketNotifier::Read, m_context);
    QObject::connect(m_reader, &QSocketNotifier::activated, m_context, [this, alive] {
        if (!alive.expired())
            OnReadable();
    });
    m_writer = new QSocketNotifier(fd, QSocketNotifier::Write, m_context);
    m_writer->setEnabled(false);
    QObject::connect(m_writer, &QSocketNotifier::activated, m_context, [this, alive] {
        if (!alive.expired())
            OnWritable();
    });
    if (spec.line_timeout_ms > 0) {
        m_line_timer = NewTimer(spec.line_timeout_ms);
        m_drain_timer = NewTimer(spec.line_timeout_ms);
    }
    if (spec.admission_timeout_ms > 0) {
        m_admission_timer = NewTimer(spec.admission_timeout_ms);
        m_admission_timer->start();
    }
    m_hangup_timer = new QTimer(m_context);
    m_hangup_timer->setInterval(kHangupCheckMs);
    QObject::connect(m_hangup_timer, &QTimer::timeout, m_context, [this, alive] {
        if (!alive.expired())
            CheckHangup();
    });
}

CQtConnection::~CQtConnection()
{
    m_alive.reset();
    Release();
    CloseSocket();
    if (m_line_timer)
        m_line_timer->stop();
    if (m_admission_timer)
        m_admission_timer->stop();
    if (m_drain_timer)
        m_drain_timer->stop();
    m_hangup_timer->stop();
    // A signal of the notifiers or timers may be on its way through the
    // event loop, this destructor being called from it.
    m_context->deleteLater();
}

QTimer* CQtConnection::NewTimer(int interval_ms)
{
    auto* timer = new QTimer(m_context);
    timer->setSingleShot(true);
    timer->setInterval(interval_ms);
    QObject::connect(timer, &QTimer::timeout, m_context, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            OnTimeout();
    });
    return timer;
}

void CQtConnection::Release()
{
    if (m_counted) {
        m_counted = false;
        --*m_open_count;
    }
}

bool CQtConnection::IsOpen() const
{
    return m_fd >= 0 && !m_failed && !m_disconnecting;
}

void CQtConnection::Admit()
{
    if (m_admission_timer)
        m_admission_timer->stop();
}

void CQtConnection::HoldLines(bool hold)
{
    if (m_held == hold)
        return;
    m_held = hold;
    if (m_drain_timer)
        m_drain_timer->stop();
    if (hold) {
        UpdateLineTimer();
        UpdateNotifiers();
        return;
    }
    if (!Deliver())
        return;
    OnReadable();
}

bool CQtConnection::SendLine(const std::string& text)
{
    if (!IsOpen())
        return false;
    if (m_out.empty())
        m_out = CLineAssembler::Frame(text);
    else
        m_out += CLineAssembler::Frame(text);
    if (!Flush()) {
        Fail();
        return false;
    }
    if (m_max_unsent > 0 && Unsent() > m_max_unsent)
        m_paused = true;
    UpdateNotifiers();
    return true;
}

bool CQtConnection::Flush()
{
    while (m_fd >= 0 && Unsent() > 0) {
        const ssize_t n = ::send(m_fd, m_out.data() + m_out_sent, Unsent(), MSG_NOSIGNAL);
        if (n >= 0) {
            m_out_sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (WouldBlock(errno))
            break;
        return false;
    }
    if (Unsent() == 0) {
        if (m_out.capacity() > kKeptOutputCapacity)
            std::string().swap(m_out);
        m_out.clear();
        m_out_sent = 0;
    } else if (m_out_sent >= m_out.size() / 2) {
        m_out.erase(0, m_out_sent);
        m_out_sent = 0;
    }
    return true;
}

void CQtConnection::Fail()
{
    CloseSocket();
    QTimer::singleShot(0, m_context, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            OnClosed();
    });
}

void CQtConnection::Disconnect()
{
    if (m_fd < 0)
        return;
    if (Unsent() > 0) {
        m_disconnecting = true;
        UpdateNotifiers();
        return;
    }
    EndSending(m_fd);
    CloseSocket();
}

void CQtConnection::EndSending(int fd)
{
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (int i = 0; i < 16 && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++i) {
    }
}

void CQtConnection::CloseSocket()
{
    m_reader->setEnabled(false);
    m_writer->setEnabled(false);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_disconnecting = false;
    std::string().swap(m_out);
    m_out_sent = 0;
}

void CQtConnection::Abort()
{
    m_failed = true;
    m_lines.clear();
    Release();
    if (m_line_timer)
        m_line_timer->stop();
    if (m_admission_timer)
        m_admission_timer->stop();
    if (Flush())
        Disconnect();
    else
        CloseSocket();
    UpdateNotifiers();
}

void CQtConnection::CloseAfter(int delay_ms)
{
    if (m_failed || m_closing)
        return;
    m_closing = true;
    m_lines.clear();
    if (m_line_timer)
        m_line_timer->stop();
    if (m_admission_timer)
        m_admission_timer->stop();
    if (!Flush()) {
        Fail();
        return;
    }
    UpdateNotifiers();
    QTimer::singleShot(std::max(delay_ms, 0), m_context, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        Disconnect();
        OnClosed();
    });
}

bool CQtConnection::Deliver()
{
    // A handler may run a nested event loop: lines are reported in order,
    // by the outermost call only.
    if (m_delivering)
        return true;
    m_delivering = true;
    const std::weak_ptr<bool> alive = m_alive;
    while (!m_lines.empty() && !m_paused && !m_held && !m_failed && !m_closing && on_line) {
        std::string line = std::move(m_lines.front());
        m_lines.pop_front();
        auto handler = on_line;  // the handler may destroy this connection
        handler(line);
        if (alive.expired())
            return false;
    }
    m_delivering = false;
    return true;
}

void CQtConnection::OnReadable()
{
    bool line_ended = false;
    if (m_fd >= 0 && !m_paused && !m_held && !m_failed && !m_disconnecting) {
        ssize_t n;
        {
            char buffer[kReadChunk];
            do
                n = ::recv(m_fd, buffer, sizeof buffer, 0);
            while (n < 0 && errno == EINTR);
            // While the connection closes after a delay, what arrives is dropped.
            if (n > 0 && !m_closing) {
                for (std::string& line : m_assembler.Feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
                    m_lines.push_back(std::move(line));
                    line_ended = true;
                }
            }
        }
        if (n == 0 || (n < 0 && !WouldBlock(errno))) {
            // The peer closed (what waits to be sent still leaves) or the
            // connection failed.
            if (n == 0)
                Disconnect();
            else
                CloseSocket();
            OnClosed();
            return;
        }
        if (!Deliver())
            return;
    }
    UpdateLineTimer(line_ended);
    UpdateNotifiers();
}

void CQtConnection::OnWritable()
{
    if (!Flush()) {
        CloseSocket();
        OnClosed();
        return;
    }
    if (m_disconnecting) {
        Disconnect();
        return;
    }
    UpdateNotifiers();
    // Reading goes on once half of what waited has left.
    if (!m_paused || Unsent() > m_max_unsent / 2)
        return;
    m_paused = false;
    if (!Deliver())
        return;
    OnReadable();
}

void CQtConnection::UpdateNotifiers()
{
    m_reader->setEnabled(m_fd >= 0 && !m_paused && !m_held && !m_failed && !m_disconnecting);
    m_writer->setEnabled(m_fd >= 0 && Unsent() > 0);
    const bool watch = m_fd >= 0 && m_held && !m_peer_sent_all && !m_failed && !m_closing && !m_disconnecting;
    if (!watch)
        m_hangup_timer->stop();
    else if (!m_hangup_timer->isActive())
        m_hangup_timer->start();
}

void CQtConnection::CheckHangup()
{
    if (m_fd < 0 || !m_held || m_failed)
        return;
    pollfd watched{m_fd, POLLRDHUP, 0};
    if (::poll(&watched, 1, 0) <= 0 || (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
        return;
    // A peer that only ended its sending (and may go on reading) has its
    // lines answered once they are served, then the end is read as usual,
    // provided that comes within the line time: a peer that closed looks the
    // same and must not keep the place for longer. A peer gone with nothing
    // waiting, or a failed connection, ends now.
    int waiting = 0;
    const bool lines_wait = !m_lines.empty() || (::ioctl(m_fd, FIONREAD, &waiting) == 0 && waiting > 0);
    if ((watched.revents & (POLLHUP | POLLERR)) == 0 && lines_wait) {
        m_peer_sent_all = true;
        if (m_drain_timer)
            m_drain_timer->start();
        UpdateNotifiers();
        return;
    }
    CloseSocket();
    OnClosed();
}

void CQtConnection::UpdateLineTimer(bool line_ended)
{
    if (!m_line_timer)
        return;
    // The time-out runs from the first byte of a line to its end, while the
    // line is being read: a line begun after one that ended starts it anew.
    if (!m_assembler.HasPending() || m_paused || m_held || m_closing || m_failed)
        m_line_timer->stop();
    else if (line_ended || !m_line_timer->isActive())
        m_line_timer->start();
}

void CQtConnection::OnTimeout()
{
    if (m_failed || m_closing)
        return;
    CloseSocket();
    OnClosed();
}

void CQtConnection::OnClosed()
{
    if (m_failed)
        return;
    m_failed = true;
    m_lines.clear();
    Release();
    if (m_line_timer)
        m_line_timer->stop();
    if (m_admission_timer)
        m_admission_timer->stop();
    if (m_drain_timer)
        m_drain_timer->stop();
    UpdateNotifiers();
    if (on_closed) {
        auto handler = on_closed;
        handler();
    }
}

}  // namespace qx::qt

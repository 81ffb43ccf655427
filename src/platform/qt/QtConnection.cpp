#include "platform/qt/QtConnection.h"

#include <algorithm>

namespace qx::qt {

namespace {
// What one read takes from the socket, and what its buffer holds at most.
constexpr qint64 kReadChunk = 64 * 1024;
}  // namespace

CQtConnection::CQtConnection(QTcpSocket* socket, const ServerSpec& spec, std::shared_ptr<int> open_count)
    : m_socket(socket), m_assembler(spec.max_line_length), m_max_unsent(spec.max_unsent_bytes),
      m_open_count(std::move(open_count))
{
    ++*m_open_count;
    socket->setReadBufferSize(kReadChunk);
    if (spec.line_timeout_ms > 0)
        m_line_timer = NewTimer(spec.line_timeout_ms);
    if (spec.admission_timeout_ms > 0) {
        m_admission_timer = NewTimer(spec.admission_timeout_ms);
        m_admission_timer->start();
    }
    const std::weak_ptr<bool> alive = m_alive;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, alive] {
        if (!alive.expired())
            OnReadyRead();
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, alive] {
        if (!alive.expired())
            OnBytesWritten();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, alive] {
        if (!alive.expired())
            OnClosed();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this, alive](QAbstractSocket::SocketError error) {
        if (!alive.expired() && error != QAbstractSocket::RemoteHostClosedError)
            OnClosed();
    });
}

CQtConnection::~CQtConnection()
{
    m_alive.reset();
    Release();
    if (m_socket) {
        m_socket->disconnect();
        m_socket->abort();
        m_socket->deleteLater();
    }
}

QTimer* CQtConnection::NewTimer(int interval_ms)
{
    auto* timer = new QTimer(m_socket);
    timer->setSingleShot(true);
    timer->setInterval(interval_ms);
    QObject::connect(timer, &QTimer::timeout, m_socket, [this, alive = std::weak_ptr<bool>(m_alive)] {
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
    return m_socket && !m_failed && m_socket->state() == QAbstractSocket::ConnectedState;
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
    if (hold) {
        UpdateLineTimer();
        return;
    }
    if (!Deliver())
        return;
    OnReadyRead();
}

bool CQtConnection::SendLine(const std::string& text)
{
    if (!IsOpen())
        return false;
    const std::string framed = CLineAssembler::Frame(text);
    if (m_socket->write(framed.data(), static_cast<qint64>(framed.size())) != static_cast<qint64>(framed.size())) {
        m_failed = true;
        return false;
    }
    m_socket->flush();
    if (m_max_unsent > 0 && static_cast<std::size_t>(m_socket->bytesToWrite()) > m_max_unsent)
        m_paused = true;
    return true;
}

void CQtConnection::Abort()
{
    m_failed = true;
    m_lines.clear();
    Release();
    if (m_socket) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
}

void CQtConnection::CloseAfter(int delay_ms)
{
    if (m_failed || m_closing || !m_socket)
        return;
    m_closing = true;
    m_lines.clear();
    if (m_line_timer)
        m_line_timer->stop();
    if (m_admission_timer)
        m_admission_timer->stop();
    m_socket->flush();
    QTimer::singleShot(std::max(delay_ms, 0), m_socket, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired())
            return;
        if (m_socket)
            m_socket->disconnectFromHost();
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

void CQtConnection::OnReadyRead()
{
    const std::weak_ptr<bool> alive = m_alive;
    bool line_ended = false;
    while (m_socket && !m_paused && !m_held && !m_failed && !m_closing && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(kReadChunk);
        if (bytes.isEmpty())
            break;
        for (std::string& line : m_assembler.Feed(std::string_view(bytes.constData(), bytes.size()))) {
            m_lines.push_back(std::move(line));
            line_ended = true;
        }
        if (!Deliver() || alive.expired())
            return;
    }
    UpdateLineTimer(line_ended);
}

void CQtConnection::OnBytesWritten()
{
    if (!m_paused || !m_socket)
        return;
    // Reading goes on once half of what waited has left.
    if (static_cast<std::size_t>(m_socket->bytesToWrite()) > m_max_unsent / 2)
        return;
    m_paused = false;
    if (!Deliver())
        return;
    OnReadyRead();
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
    OnClosed();
    if (m_socket)
        m_socket->abort();
}

void CQtConnection::OnClosed()
{
    if (m_failed)
        return;
    m_failed = true;
    m_lines.clear();
    Release();
    if (on_closed) {
        auto handler = on_closed;
        handler();
    }
}

}  // namespace qx::qt

#include "platform/qt/QtConnection.h"

namespace qx::qt {

CQtConnection::CQtConnection(QTcpSocket* socket, std::size_t max_line, std::shared_ptr<int> open_count,
                             int line_timeout_ms)
    : m_socket(socket), m_assembler(max_line), m_open_count(std::move(open_count))
{
    ++*m_open_count;
    if (line_timeout_ms > 0) {
        m_line_timer = new QTimer(socket);
        m_line_timer->setSingleShot(true);
        m_line_timer->setInterval(line_timeout_ms);
        QObject::connect(m_line_timer, &QTimer::timeout, socket, [this, alive = std::weak_ptr<bool>(m_alive)] {
            if (!alive.expired())
                OnLineTimeout();
        });
    }
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            OnReadyRead();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            OnClosed();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [this, alive = std::weak_ptr<bool>(m_alive)](QAbstractSocket::SocketError error) {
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
    return true;
}

void CQtConnection::Abort()
{
    m_failed = true;
    Release();
    if (m_socket) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
}

void CQtConnection::OnReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    std::weak_ptr<bool> alive = m_alive;
    for (const std::string& line : m_assembler.Feed(std::string_view(bytes.constData(), bytes.size()))) {
        if (alive.expired() || m_failed || !on_line)
            return;
        auto handler = on_line;  // the handler may destroy this connection
        handler(line);
    }
    if (alive.expired() || !m_line_timer)
        return;
    // The time-out runs from the first byte of a line to its end.
    if (!m_assembler.HasPending())
        m_line_timer->stop();
    else if (!m_line_timer->isActive())
        m_line_timer->start();
}

void CQtConnection::OnLineTimeout()
{
    if (m_failed)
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
    Release();
    if (on_closed) {
        auto handler = on_closed;
        handler();
    }
}

}  // namespace qx::qt

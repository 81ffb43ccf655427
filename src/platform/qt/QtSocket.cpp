/*
 * Carries lines of text over Qt's TCP sockets, for a server and the clients it accepts. Received
 * bytes pass through the line assembler to the connection's line handler, and sent lines are
 * framed and left to Qt's buffer. A connection counts itself in a counter shared with the server
 * and gives its place back once, whether it is aborted, closed by the other side or destroyed.
 * Handlers may destroy the connection that calls them, so a weakly held flag is checked before its
 * members are used again.
 */
#include "platform/qt/QtSocket.h"

#include <QHostAddress>

namespace qx::qt {

CQtConnection::CQtConnection(QTcpSocket* socket, std::size_t max_line, std::shared_ptr<int> open_count)
    : m_socket(socket), m_assembler(max_line), m_open_count(std::move(open_count))
{
    ++*m_open_count;
    // The socket is the context of these connections and may outlive this object, as it is deleted
    // later; the flag stops a late signal from reaching a destroyed connection.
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
                         // A close by the other side also raises disconnected, which reports it;
                         // other errors are reported from here.
                         if (!alive.expired() && error != QAbstractSocket::RemoteHostClosedError)
                             OnClosed();
                     });
}

CQtConnection::~CQtConnection()
{
    m_alive.reset();
    Release();
    if (m_socket) {
        // Signals are cut before the abort, which would otherwise raise them in the middle of
        // destruction.
        m_socket->disconnect();
        m_socket->abort();
        m_socket->deleteLater();
    }
}

void CQtConnection::Release()
{
    // Abort, OnClosed and the destructor all come here; the flag keeps the shared count from
    // dropping twice for one connection.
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
    // Qt buffers what it cannot send at once, so anything but the full size is a failure, after
    // which IsOpen answers false.
    if (m_socket->write(framed.data(), static_cast<qint64>(framed.size())) != static_cast<qint64>(framed.size())) {
        m_failed = true;
        return false;
    }
    m_socket->flush();
    return true;
}

void CQtConnection::Abort()
{
    // Marked before disconnecting, so that OnClosed returns early: the owner's own abort does not
    // call on_closed.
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
        // One read may hold several lines, and the handler of one may destroy or abort the
        // connection before the next. The flag is tested first because the members are gone if it
        // has expired.
        if (alive.expired() || m_failed || !on_line)
            return;
        auto handler = on_line;  // the handler may destroy this connection
        handler(line);
    }
}

void CQtConnection::OnClosed()
{
    if (m_failed)
        return;
    // An error and a disconnect can both arrive for one loss; the first sets this and the second
    // returns above. The place is released before the handler runs, so the handler already sees it
    // free.
    m_failed = true;
    Release();
    if (on_closed) {
        auto handler = on_closed;
        handler();
    }
}

CQtServer::CQtServer(ServerSpec spec, AcceptHandler on_accept) : m_spec(std::move(spec)), m_on_accept(std::move(on_accept))
{
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(m_spec.address)))
        return;
    m_server.setMaxPendingConnections(m_spec.backlog > 0 ? m_spec.backlog : 5);
    if (!m_server.listen(address, static_cast<quint16>(m_spec.port < 0 ? 0 : m_spec.port)))
        return;
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { OnNewConnection(); });
}

CQtServer::~CQtServer()
{
    m_server.close();
}

void CQtServer::OnNewConnection()
{
    // One signal may stand for several waiting clients, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_spec.max_clients > 0 && *m_open_count >= m_spec.max_clients) {
            if (!m_spec.refusal_line.empty()) {
                const std::string framed = CLineAssembler::Frame(m_spec.refusal_line);
                socket->write(framed.data(), static_cast<qint64>(framed.size()));
                socket->flush();
            }
            socket->disconnectFromHost();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The socket may have closed already within disconnectFromHost, before the signal was
            // connected; it would then never be deleted by it.
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<CQtConnection>(socket, m_spec.max_line_length, m_open_count);
        if (m_on_accept)
            m_on_accept(std::move(connection));
    }
}

}  // namespace qx::qt

#include "platform/qt/QtServer.h"

#include "platform/qt/QtConnection.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace qx::qt {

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
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_spec.max_clients > 0 && *m_open_count >= m_spec.max_clients) {
            if (!m_spec.refusal_line.empty()) {
                const std::string framed = CLineAssembler::Frame(m_spec.refusal_line);
                socket->write(framed.data(), static_cast<qint64>(framed.size()));
                socket->flush();
            }
            socket->disconnectFromHost();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<CQtConnection>(socket, m_spec, m_open_count);
        if (m_on_accept)
            m_on_accept(std::move(connection));
    }
}

}  // namespace qx::qt

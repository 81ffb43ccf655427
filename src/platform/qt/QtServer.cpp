/*
 * Listens on a numeric address and turns waiting clients into connections without ever blocking
 * the event loop. The constructor opens the socket through Listen and, on success, sets a notifier
 * whose signal runs OnNewConnection, which accepts a batch and hands each connection to the
 * owner's handler or to Refuse when the limit is reached. The open count is shared with the
 * connections, so it stays valid if they outlive the server. A second shared flag, held weakly by
 * the callbacks, tells them whether the server still exists, because the accept handler may
 * destroy it.
 */
#include "platform/qt/QtServer.h"

#include "platform/qt/QtConnection.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qx::qt {

namespace {

// Connections taken at one turn of the event loop; the rest wait for the next.
constexpr int kAcceptsPerTurn = 64;
// After the process ran out of descriptors, accepting pauses this long.
constexpr int kAcceptPauseMs = 100;

// The numeric IPv4 or IPv6 address (an IPv6 one with an optional "%scope")
// and the port as a socket address; false when the text is no such address.
bool ParseAddress(const std::string& text, int port, sockaddr_storage& address, socklen_t& length)
{
    // Clearing the whole storage leaves the fields not set below, such as the IPv6 flow label and
    // scope, at zero.
    address = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // For "fe80::1%eth0" the host is "fe80::1" and the scope "eth0". Without a percent sign find
    // gives npos, and substr then takes the whole text.
    const std::size_t percent = text.find('%');
    const std::string host = text.substr(0, percent);
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) != 1)
        return false;
    if (percent != std::string::npos) {
        const std::string scope = text.substr(percent + 1);
        // An interface name is tried first, then a plain index: "%2" gives index 2 unless an
        // interface has that name. An empty scope, trailing letters or a number beyond 32 bits
        // make the address invalid.
        unsigned index = if_nametoindex(scope.c_str());
        if (index == 0) {
            char* end = nullptr;
            const unsigned long number = std::strtoul(scope.c_str(), &end, 10);
            if (scope.empty() || *end != '\0' || number > 0xFFFFFFFFul)
                return false;
            index = static_cast<unsigned>(number);
        }
        v6->sin6_scope_id = index;
    }
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    length = sizeof(sockaddr_in6);
    return true;
}

}  // namespace

CQtServer::CQtServer(ServerSpec spec, AcceptHandler on_accept) : m_spec(std::move(spec)), m_on_accept(std::move(on_accept))
{
    // Listen can fail after it has made the socket, so the descriptor is closed here; the -1 is
    // what IsListening reads as not listening.
    if (!Listen()) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_port = 0;
        return;
    }
    m_context = new QObject;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, m_context);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_context, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired())
            OnNewConnection();
    });
}

CQtServer::~CQtServer()
{
    // The flag goes first, so a callback that still runs finds it expired. The notifier is
    // switched off before its descriptor closes, and its owner is deleted later because this
    // destructor may run inside the notifier's own signal.
    m_alive.reset();
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_context)
        m_context->deleteLater();
}

bool CQtServer::Listen()
{
    // A negative port counts as 0, which lets the system choose a free one.
    const int port = m_spec.port < 0 ? 0 : m_spec.port;
    sockaddr_storage address;
    socklen_t length = 0;
    if (port > 65535 || !ParseAddress(m_spec.address, port, address, length))
        return false;
    m_fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // A port whose last connections wait out their close is free to bind;
    // one another socket listens on is not.
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // An IPv6 socket takes IPv6 clients alone, whatever the system's default, so "::" does not
    // also claim the IPv4 port.
    if (address.ss_family == AF_INET6)
        ::setsockopt(m_fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return false;
    if (::listen(m_fd, m_spec.backlog > 0 ? m_spec.backlog : SOMAXCONN) != 0)
        return false;
    // The port is read back from the socket, since with port 0 the number is known only after the
    // bind.
    sockaddr_storage bound{};
    socklen_t bound_length = sizeof bound;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &bound_length) != 0)
        return false;
    m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                               : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    return true;
}

void CQtServer::OnNewConnection()
{
    // A local copy, because the member is gone once the handler has destroyed the server.
    const std::weak_ptr<bool> alive = m_alive;
    for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // These errors concern one call or one client that has already left, so the loop goes
            // on to the next; the attempt still counts towards the turn's limit.
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of descriptors or memory: the client waits in the backlog
            // while accepting pauses, in place of a busy loop.
            m_notifier->setEnabled(false);
            QTimer::singleShot(kAcceptPauseMs, m_context, [this, alive] {
                if (!alive.expired() && m_fd >= 0)
                    m_notifier->setEnabled(true);
            });
            return;
        }
#ifdef SO_NOSIGPIPE
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
        // A limit of 0 or less means no limit. With a limit of 2 and two connections open, the
        // third client is refused.
        if (m_spec.max_clients > 0 && *m_open_count >= m_spec.max_clients) {
            Refuse(fd);
            continue;
        }
        auto connection = std::make_unique<CQtConnection>(fd, m_spec, m_open_count);
        if (m_on_accept)
            m_on_accept(std::move(connection));
        // No member may be touched after the handler has destroyed the server, not even for the
        // next accept.
        if (alive.expired())
            return;
    }
}

void CQtServer::Refuse(int fd) const
{
    if (!m_spec.refusal_line.empty()) {
        const std::string framed = CLineAssembler::Frame(m_spec.refusal_line);
        // Only an interrupted send is repeated. The socket does not block, so a client that cannot
        // take the line does not hold up the loop.
        while (::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
    }
    CQtConnection::EndSending(fd);
    ::close(fd);
}

}  // namespace qx::qt

/*
 * Drives the server that qx::Desktop().Listen returns over real loopback connections, with server
 * and client in one process and one thread. Since both ends need the event loop, the tests wait
 * through QTest::qWaitFor or Pump and do not block. Client is a Qt socket that splits its input
 * into lines; PlainClient gives a bare descriptor where a test must control buffers, resets or the
 * moment of reading. The accept handler moves the connection into a variable of the test, which
 * then owns it, and the line and close handlers record what they are told for the checks that
 * follow.
 */
#include "QtTestDesktop.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// A client on loopback that collects the lines it receives.
struct Client {
    explicit Client(int port)
    {
        // The handler is connected before connectToHost, so the first bytes cannot arrive unseen.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            buffer += socket.readAll();
            int end;
            // TCP keeps no line boundaries: one read may hold several lines or part of one. Whole
            // lines are taken off the front and an unfinished tail stays in the buffer for the
            // next read.
            while ((end = buffer.indexOf("\r\n")) >= 0) {
                lines.push_back(buffer.left(end).toStdString());
                buffer.remove(0, end + 2);
            }
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    }
    // Waiting runs the event loop, which the server needs as well to accept and answer. The count
    // is of all lines since the connection began, the greeting included.
    bool WaitLines(std::size_t n) { return QTest::qWaitFor([&] { return lines.size() >= n; }, 5000); }
    QTcpSocket socket;
    QByteArray buffer;
    Lines lines;
};

TEST(QtSocket, OneClientLinesOnTheEventLoopAndASecondClientRefused)
{
    test::CQtTestDesktopScope desktop;
    std::unique_ptr<qx::IClientConnection> connection;
    Lines received;
    qx::ServerSpec spec;  // port 0: any free port, on 127.0.0.1
    spec.refusal_line = "QuorXPS BUSY";
    auto server = qx::Desktop().Listen(spec, [&](std::unique_ptr<qx::IClientConnection> c) {
        // Ownership moves to the test. While this pointer is set and open the single slot is
        // taken, which is what gets the second client refused.
        connection = std::move(c);
        connection->on_line = [&](const std::string& line) {
            // Long lines are kept as their length so that a failure stays readable. "LOAD_TFF
            // /data/a.tff" is exactly 20 characters and is therefore still stored as text.
            received.push_back(line.size() > 20 ? "long:" + std::to_string(line.size()) : line);
            if (line == "DISCONNECT") {
                // Destroying the connection from its own line handler must work. The return
                // matters: the SendLine below would go through a null pointer.
                connection.reset();
                return;
            }
            connection->SendLine("OK");
        };
        connection->SendLine("QuorXPS OK QuorXPS Version 0.1");
    });
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->IsListening());
    ASSERT_GT(server->Port(), 0);

    Client first(server->Port());
    ASSERT_TRUE(first.WaitLines(1));
    EXPECT_EQ(first.lines[0], "QuorXPS OK QuorXPS Version 0.1");
    // Two lines in one packet, then a line split over two writes, then an over-long one.
    first.socket.write("VERSION\r\nNEW_BATCH_SET\r\nLOAD_");
    first.socket.flush();
    // The greeting plus one OK for each of the two complete lines makes three. The trailing
    // "LOAD_" has no line end yet and must not be reported.
    ASSERT_TRUE(first.WaitLines(3));
    first.socket.write("TFF /data/a.tff\r\n");
    // A line is cut at 10000 characters and the rest comes as a line of its own: 10005 gives one
    // of 10000 and one of 5. With the completed LOAD_TFF line that is three more replies, six in
    // all.
    first.socket.write(QByteArray(10005, 'x') + "\r\n");
    ASSERT_TRUE(first.WaitLines(6));
    EXPECT_EQ(received, (Lines{"VERSION", "NEW_BATCH_SET", "LOAD_TFF /data/a.tff", "long:10000", "xxxxx"}));

    Client second(server->Port());
    ASSERT_TRUE(second.WaitLines(1));
    EXPECT_EQ(second.lines, Lines{"QuorXPS BUSY"});
    // The refused client gets the busy line first and is then disconnected by the server; it never
    // reaches the accept handler.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));

    // Both lines go out in one write, so VERSION may already be buffered on the server when
    // DISCONNECT destroys the connection. It must be dropped, not reported.
    first.socket.write("DISCONNECT\r\nVERSION\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(received.back(), "DISCONNECT") << "nothing is read after the connection was dropped";

    Client third(server->Port());
    ASSERT_TRUE(third.WaitLines(1));
    EXPECT_EQ(third.lines[0], "QuorXPS OK QuorXPS Version 0.1") << "the slot is free again";
    third.socket.disconnectFromHost();
    // When the client leaves, the connection object stays with the test and only reports that it
    // is no longer open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return connection && !connection->IsOpen(); }, 5000));
}

TEST(QtSocket, APortInUseGivesNoServer)
{
    test::CQtTestDesktopScope desktop;
    qx::ServerSpec spec;
    auto first = qx::Desktop().Listen(spec, {});
    ASSERT_TRUE(first);
    // The first server is still alive and holds this port, so a second listener on it has to fail.
    spec.port = first->Port();
    EXPECT_FALSE(qx::Desktop().Listen(spec, {}));
    spec.address = "not an address";
    // Back to any free port, so that only the address can be the reason for the failure.
    spec.port = 0;
    EXPECT_FALSE(qx::Desktop().Listen(spec, {}));
}

// A plain non-blocking client socket connected to the port on `address`
// (a receive buffer of `receive_buffer` bytes when given); -1 when it cannot
// connect.
int PlainClient(int port, const char* address = "127.0.0.1", int receive_buffer = 0)
{
    // Large enough for either address family; the two pointers are views of the same bytes, and
    // the family that parses decides which one is filled in.
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *v6;
    } else {
        return -1;
    }
    const int fd = socket(storage.ss_family, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    // Set before connecting, because the receive window offered to the peer is settled during the
    // handshake.
    if (receive_buffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        ::close(fd);
        return -1;
    }
    // Made non-blocking only after the connect. The kernel completes a handshake on a listening
    // socket by itself, so the blocking connect returns although the server's event loop is not
    // running at that moment.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Runs the event loop until `done` (false after 10 s).
bool Pump(const std::function<bool()>& done)
{
    return QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            return done();
        },
        10000);
}

// Reads what the socket holds onto `received`; false once the peer closed
// or the connection failed.
bool ReadInto(int fd, std::string& received)
{
    // Reads until the socket has nothing more. A result of 0 is an orderly close and gives false,
    // as does an error such as a reset; "would block" means the connection is still up and gives
    // true. Bytes read before the close remain in the string.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        else
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
}

std::string Numbered(int i)
{
    char number[16];
    std::snprintf(number, sizeof number, "%06d ", i);
    return number + std::string(3000, static_cast<char>('a' + i % 26));
}

// Checks that `received` holds the lines Numbered(from) .. Numbered(to - 1), each with CR LF.
void ExpectNumbered(const std::string& received, int from, int to)
{
    std::size_t at = 0;
    for (int i = from; i < to; ++i) {
        const std::string line = Numbered(i) + "\r\n";
        // A lost, repeated or reordered byte shows up at the first line it touches. The assertion
        // leaves only this helper, not the test that called it.
        ASSERT_EQ(received.compare(at, line.size(), line), 0) << "line " << i << " at byte " << at;
        at += line.size();
    }
    // Nothing may follow the last expected line.
    EXPECT_EQ(at, received.size());
}

TEST(QtSocket, OutputBeyondWhatTheNetworkTakesLeavesWholeAndInOrder)
{
    test::CQtTestDesktopScope desktop;
    std::unique_ptr<qx::IClientConnection> connection;
    Lines received;
    qx::ServerSpec spec;
    // This limit does not make SendLine fail: the loop below queues far more and each call must
    // still succeed. Passing it pauses reading from the client instead.
    spec.max_unsent_bytes = 256 * 1024;
    auto server = qx::Desktop().Listen(spec, [&](std::unique_ptr<qx::IClientConnection> c) {
        connection = std::move(c);
        connection->on_line = [&](const std::string& line) { received.push_back(line); };
    });
    ASSERT_TRUE(server);
    // A client with a small receive buffer that reads nothing while 6 MB are sent.
    const int fd = PlainClient(server->Port(), "127.0.0.1", 16384);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Pump([&] { return connection != nullptr; }));
    // 2000 lines of 3009 bytes are 6,018,000 bytes, far above the limit of 262,144.
    constexpr int kLines = 2000;
    for (int i = 0; i < kLines; ++i)
        ASSERT_TRUE(connection->SendLine(Numbered(i))) << i;
    EXPECT_TRUE(connection->IsReadingPaused());
    // A line the client sends meanwhile is read only once the replies have left.
    ASSERT_EQ(::send(fd, "PING\r\n", 6, MSG_NOSIGNAL), 6);
    // Gives the event loop time to deliver PING, which it would do if reading were not paused.
    QTest::qWait(100);
    EXPECT_TRUE(received.empty());

    std::string bytes;
    // Reading on the client side makes room in the network, and the event loop run by Pump lets
    // the server send the next part. Both have to alternate in this one thread.
    ASSERT_TRUE(Pump([&] {
        ReadInto(fd, bytes);
        return bytes.size() >= kLines * (Numbered(0).size() + 2);
    }));
    ExpectNumbered(bytes, 0, kLines);
    // Once the output has drained, reading resumes by itself and the held-back PING is delivered.
    ASSERT_TRUE(Pump([&] { return !received.empty(); }));
    EXPECT_EQ(received, Lines{"PING"});
    EXPECT_FALSE(connection->IsReadingPaused());

    // Aborted with output waiting: the output still leaves whole, then the
    // connection closes, and no line is reported any more.
    for (int i = 0; i < kLines; ++i)
        ASSERT_TRUE(connection->SendLine(Numbered(i)));
    ASSERT_EQ(::send(fd, "LATE\r\n", 6, MSG_NOSIGNAL), 6);
    // Abort closes the connection to the caller at once, so new lines are refused, but output
    // accepted earlier is still owed to the client.
    connection->Abort();
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_FALSE(connection->SendLine("after the abort"));
    bytes.clear();
    // Waits for the end of the connection instead of a byte count, so the check below also proves
    // that the refused line was not sent.
    ASSERT_TRUE(Pump([&] { return !ReadInto(fd, bytes); })) << bytes.size();
    ExpectNumbered(bytes, 0, kLines);
    EXPECT_EQ(received, Lines{"PING"});
    ::close(fd);
}

TEST(QtSocket, APeerThatGoesIsReportedClosedOnce)
{
    test::CQtTestDesktopScope desktop;
    struct Case {
        const char* name;
        bool reset;         // the peer resets the connection, else closes it
        bool waiting;       // output waits for the peer when it goes
        bool send_at_once;  // a line is sent before the event loop has seen the peer go
        bool destroy;       // the closed handler destroys the connection
    };
    const Case cases[] = {
        {"closes while idle", false, false, false, false},
        {"closes while idle, the handler destroys", false, false, false, true},
        {"resets while idle", true, false, false, false},
        {"closes, then lines are sent", false, false, true, false},
        {"resets, then a line is sent", true, false, true, false},
        {"resets with output waiting", true, true, false, false},
        {"closes with output waiting, the handler destroys", false, true, false, true},
    };
    std::unique_ptr<qx::IClientConnection> connection;
    int closes = 0;
    bool destroy = false;
    qx::ServerSpec spec;
    auto server = qx::Desktop().Listen(spec, [&](std::unique_ptr<qx::IClientConnection> c) {
        connection = std::move(c);
        connection->on_line = [](const std::string&) {};
        connection->on_closed = [&] {
            ++closes;
            // By the time the handler runs the connection already counts as closed, and sending
            // from inside the handler must fail without a second report.
            EXPECT_FALSE(connection->IsOpen());
            EXPECT_FALSE(connection->SendLine("after the close"));
            if (destroy)
                connection.reset();
        };
    });
    ASSERT_TRUE(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the slot held by the previous case; otherwise the next client would be refused. It
        // also makes the wait for a non-null connection mean a new one.
        connection.reset();
        closes = 0;
        destroy = c.destroy;
        const int fd = PlainClient(server->Port(), "127.0.0.1", c.waiting ? 8192 : 0);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Pump([&] { return connection != nullptr; }));
        if (c.waiting) {
            // 500 lines are 1,504,500 bytes, sent to a client that never reads and has a small
            // receive buffer, so output is still waiting when it goes.
            for (int i = 0; i < 500; ++i)
                ASSERT_TRUE(connection->SendLine(Numbered(i)));
        }
        if (c.reset) {
            // Lingering switched on with a time of zero makes close send a reset in place of the
            // normal end of stream.
            const linger abortive{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(fd);
        if (c.send_at_once) {
            // The first line to a peer that closed draws its reset; a send
            // after that fails (and raises no SIGPIPE).
            bool sent = true;
            for (int i = 0; i < 3 && sent; ++i) {
                // qSleep does not run the event loop, unlike qWait. The failure is thus found by
                // SendLine itself, and the close count must still be zero afterwards.
                QTest::qSleep(20);
                sent = connection->SendLine("to a peer gone");
            }
            EXPECT_FALSE(sent);
            EXPECT_EQ(closes, 0) << "reported from the event loop";
        }
        EXPECT_TRUE(Pump([&] { return closes > 0; }));
        // Leaves time for a wrong second report to arrive before the count is checked.
        QTest::qWait(50);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(connection == nullptr, c.destroy);
        if (connection) {
            EXPECT_FALSE(connection->IsOpen());
            EXPECT_FALSE(connection->SendLine("later"));
        }
    }
    // The place taken by each client is free again.
    connection.reset();
    const int fd = PlainClient(server->Port());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(Pump([&] { return connection != nullptr; }));
    ::close(fd);
}

// The local port of a socket descriptor; -1 for one that is no TCP socket.
int LocalPort(int fd)
{
    // getsockname fails on a descriptor that is not a socket, and other families such as local
    // sockets fall through to -1.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

// The descriptors of this process whose local port is `port`.
std::vector<int> DescriptorsOnPort(int port)
{
    std::vector<int> found;
    // Linux lists the open descriptors of a process here, one entry named after each number. The
    // listing's own descriptor appears too, but it is a directory and the socket test drops it.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        struct stat status {};
        if (fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) && LocalPort(fd) == port)
            found.push_back(fd);
    }
    return found;
}

TEST(QtSocket, SocketsAreNotInheritedAndCloseWithTheirObjects)
{
    test::CQtTestDesktopScope desktop;
    std::unique_ptr<qx::IClientConnection> connection;
    auto server = qx::Desktop().Listen({}, [&](std::unique_ptr<qx::IClientConnection> c) { connection = std::move(c); });
    ASSERT_TRUE(server);
    const int port = server->Port();
    const int fd = PlainClient(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Pump([&] { return connection != nullptr; }));
    const std::vector<int> own = DescriptorsOnPort(port);
    // An accepted connection has the listening port as its local port, so both count. The client's
    // end has a port of its own and does not.
    EXPECT_EQ(own.size(), 2u) << "the listening socket and the connection";
    for (int descriptor : own)
        EXPECT_TRUE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC) << "a started program would keep the port";
    connection.reset();
    std::string bytes;
    EXPECT_TRUE(Pump([&] { return !ReadInto(fd, bytes); })) << "the client sees the close";
    server.reset();
    EXPECT_TRUE(DescriptorsOnPort(port).empty());
    ::close(fd);
}

TEST(QtSocket, IPv6LoopbackListensWhereTheMachineHasIt)
{
    {
        const int probe = socket(AF_INET6, SOCK_STREAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        // Binding to port 0 on ::1 shows whether the machine has an IPv6 loopback; without one the
        // test is skipped, not failed.
        const bool available = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0)
            ::close(probe);
        if (!available)
            GTEST_SKIP() << "no IPv6 loopback here";
    }
    test::CQtTestDesktopScope desktop;
    std::unique_ptr<qx::IClientConnection> connection;
    Lines received;
    qx::ServerSpec spec;
    spec.address = "::1";
    auto server = qx::Desktop().Listen(spec, [&](std::unique_ptr<qx::IClientConnection> c) {
        connection = std::move(c);
        connection->on_line = [&](const std::string& line) {
            received.push_back(line);
            connection->SendLine("OK " + line);
        };
    });
    ASSERT_TRUE(server);
    ASSERT_GT(server->Port(), 0);
    EXPECT_LT(PlainClient(server->Port(), "127.0.0.1"), 0) << "bound to the IPv6 loopback only";
    const int fd = PlainClient(server->Port(), "::1");
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, "VERSION\r\n", 9, MSG_NOSIGNAL), 9);
    std::string bytes;
    EXPECT_TRUE(Pump([&] {
        ReadInto(fd, bytes);
        // "OK VERSION" is 10 characters and CR LF adds 2.
        return bytes.size() >= 12;
    }));
    EXPECT_EQ(bytes, "OK VERSION\r\n");
    EXPECT_EQ(received, Lines{"VERSION"});
    ::close(fd);

    // A port asked for is the port listened on.
    int asked = 0;
    {
        const int probe = socket(AF_INET6, SOCK_STREAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The system picks a free port for the probe, which is read back and released by the close
        // so that the server can ask for it.
        ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
        asked = ntohs(address.sin6_port);
        ::close(probe);
    }
    spec.port = asked;
    auto chosen = qx::Desktop().Listen(spec, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Port(), asked);
    const int second = PlainClient(asked, "::1");
    EXPECT_GE(second, 0);
    if (second >= 0)
        ::close(second);
}

TEST(QtSocket, AnAddressOrPortThatDoesNotParseGivesNoServer)
{
    test::CQtTestDesktopScope desktop;
    // Addresses must be plain numeric ones: an octet above 255, a trailing space, a host name,
    // brackets or an unknown interface are refused. Port 65536 is one past the largest; cut to 16
    // bits it would become 0 and wrongly mean any free port.
    const std::pair<std::string, int> cases[] = {
        {"256.0.0.1", 0}, {"127.0.0.1 ", 0},        {"localhost", 0}, {"", 0},
        {"[::1]", 0},     {"::1%no-such-interface", 0}, {"127.0.0.1", 65536},
    };
    for (const auto& [address, port] : cases) {
        qx::ServerSpec spec;
        spec.address = address;
        spec.port = port;
        EXPECT_FALSE(qx::Desktop().Listen(spec, {})) << '"' << address << "\" port " << port;
    }
}

}  // namespace

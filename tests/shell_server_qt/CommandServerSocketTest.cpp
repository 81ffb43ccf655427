// The command server on a real loopback socket (Qt backend): a second
// client, an over-long line and a client that stops mid-line are refused
// cleanly while the event loop keeps running; a wrong token keeps every
// client out for a while; lines wait in the network while a question is on
// the screen; 1,000 commands and 50
// connect/disconnect cycles leave no file descriptors or memory behind; and
// the standard-library Python client runs every command.
#include "platform_qt/QtTestDesktop.h"
#include "processing/ReadVamasFile.h"
#include "shell_server/FakeServerHost.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"

#include "app/QuorXPSApp.h"
#include "shell/CommandServer.h"
#include "platform/ModalScope.h"
#include "vamas/VamasFile.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Client {
    explicit Client(int port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            buffer += socket.readAll();
            int end;
            while ((end = buffer.indexOf("\r\n")) >= 0) {
                lines.push_back(buffer.left(end).toStdString());
                buffer.remove(0, end + 2);
            }
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    }
    bool WaitLines(std::size_t n) { return WaitFor([&] { return lines.size() >= n; }); }
    bool WaitClosed()
    {
        return WaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
    // Runs the event loop until `done` (false after 10 s); the fixture's
    // timer wakes it every few milliseconds, so a reply is seen at once.
    static bool WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }
    void Send(const std::string& text)
    {
        socket.write(text.data(), static_cast<qint64>(text.size()));
        socket.flush();
    }
    // Sends a line and waits for one reply.
    std::string Ask(const std::string& line)
    {
        const std::size_t n = lines.size();
        Send(line + "\r\n");
        return WaitLines(n + 1) ? lines[n] : std::string("<no reply>");
    }
    QTcpSocket socket;
    QByteArray buffer;
    std::vector<std::string> lines;
};

// A plain non-blocking socket connected to the port (a receive buffer of
// `receive_buffer` bytes when given); -1 when it cannot connect.
// A port no socket of this machine listens on now: the one the system
// gives a socket bound to port 0, released again.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

int PlainClient(int port, int receive_buffer = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    if (receive_buffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

int OpenDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct SocketFixture : ::testing::Test {
    SocketFixture()
    {
        config.port = FreePort();
        config.allowed_folders = {dir.Path("")};
        config.line_timeout_ms = 400;
        server = std::make_unique<CCommandServer>(host, config);
        // The "window": a timer that keeps ticking while clients talk.
        QObject::connect(&paint_timer, &QTimer::timeout, [this] { ++paints; });
        paint_timer.start(5);
    }
    test::CQtTestDesktopScope desktop;
    CQuorXPSApp app;
    qxtest::CTempDir dir;
    server_test::CFakeHost host;
    CCommandServerConfig config;
    std::unique_ptr<CCommandServer> server;
    QTimer paint_timer;
    int paints = 0;
};

const std::string kVersion = std::string("OK QuorXPS ") + CVamasExp::kProgramVersion;

TEST_F(SocketFixture, RefusesCleanlyAndStaysResponsive)
{
    ASSERT_TRUE(server->Start());
    ASSERT_GT(config.port, 0);
    Client first(config.port);
    ASSERT_TRUE(first.WaitLines(1));
    EXPECT_EQ(first.lines[0], std::string("QuorXPS OK ") + CVamasExp::kProgramVersion);

    Client second(config.port);
    ASSERT_TRUE(second.WaitLines(1));
    EXPECT_EQ(second.lines[0], "QuorXPS BUSY");
    EXPECT_TRUE(second.WaitClosed());

    // An over-long line sent in pieces is refused once; the next is served.
    first.Send(std::string(6000, 'x'));
    first.Send(std::string(6000, 'y') + "\r\n");
    EXPECT_EQ(first.Ask("VERSION"), "ERROR LineTooLong");
    ASSERT_TRUE(first.WaitLines(3));
    EXPECT_EQ(first.lines[2], kVersion);
    EXPECT_EQ(first.Ask("OPEN_VAMASFILE /etc/passwd"), "ERROR PathNotAllowed OPEN_VAMASFILE /etc/passwd");
    EXPECT_TRUE(host.calls.empty());

    // A client that stops mid-line is closed after the time-out, and the
    // server takes the next client.
    first.Send("VERS");
    EXPECT_TRUE(first.WaitClosed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->HasClient(); }, 5000));
    Client third(config.port);
    ASSERT_TRUE(third.WaitLines(1));
    EXPECT_EQ(third.lines[0].rfind("QuorXPS OK ", 0), 0u);
    EXPECT_EQ(third.Ask("VERSION"), kVersion);
    EXPECT_GT(paints, 0);
}

TEST_F(SocketFixture, SilentAndRefusedClientsDoNotKeepThePlace)
{
    config.token = "0123456789abcdef";
    // Delays wide enough for a loaded machine.
    config.auth_failure_delay_ms = 1000;
    server = std::make_unique<CCommandServer>(host, config);
    ASSERT_TRUE(server->Start());
    // Connected, and nothing sent: closed after the line time-out.
    Client silent(config.port);
    ASSERT_TRUE(silent.WaitLines(1));
    EXPECT_TRUE(silent.WaitClosed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->HasClient(); }, 5000));

    // A wrong token: the reply, then the place stays taken a while.
    Client guess(config.port);
    ASSERT_TRUE(guess.WaitLines(1));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(guess.Ask("AUTH 0123456789abcdeX"), "ERROR AuthenticationFailed");
    Client next(config.port);
    ASSERT_TRUE(next.WaitLines(1));
    EXPECT_EQ(next.lines[0], "QuorXPS BUSY");
    EXPECT_TRUE(guess.WaitClosed());
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->HasClient(); }, 5000));

    // A guesser that closes at once gains nothing: no guess is taken until
    // the delay is over.
    QTest::qWait(1100);
    clock.restart();
    int busy = 0;
    int answered = 0;
    while (clock.elapsed() < 800) {
        Client quick(config.port);
        if (!quick.WaitLines(1))
            break;
        if (quick.lines[0] == "QuorXPS BUSY") {
            ++busy;
            continue;
        }
        ++answered;
        quick.Send("AUTH 0123456789abcdeY\r\n");
        quick.socket.disconnectFromHost();
    }
    EXPECT_EQ(answered, 1) << busy << " refused meanwhile";

    // An over-long line before the token is a wrong guess too: the client
    // does not keep the place.
    QTest::qWait(1100);
    Client flood(config.port);
    ASSERT_TRUE(flood.WaitLines(1));
    flood.Send(std::string(30000, 'A') + "\r\n");
    ASSERT_TRUE(flood.WaitLines(2));
    EXPECT_EQ(flood.lines[1], "ERROR AuthenticationFailed");
    EXPECT_TRUE(flood.WaitClosed());
    QTest::qWait(1100);

    Client right(config.port);
    ASSERT_TRUE(right.WaitLines(1));
    EXPECT_EQ(right.lines[0].rfind("QuorXPS OK ", 0), 0u);
    EXPECT_EQ(right.Ask("AUTH 0123456789abcdef"), "OK");
    // A reply is one line whatever the client sent; CR CR LF ends a line.
    right.Send("X\r\r\nOK\xc2\x85\xe2\x80\xa8\r\n");
    ASSERT_TRUE(right.WaitLines(4));
    EXPECT_EQ(right.lines[2], "ERROR InvalidCommand X");
    EXPECT_EQ(right.lines[3], "ERROR InvalidCommand OK??");
    EXPECT_EQ(right.Ask("VERSION"), kVersion);
}

TEST_F(SocketFixture, LinesWaitInTheNetworkWhileAQuestionIsOnTheScreen)
{
    ASSERT_TRUE(server->Start());
    const int fd = PlainClient(config.port);
    ASSERT_GE(fd, 0);
    std::string received;
    const auto replies = [&received] {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = received.find("\r\n", at)) != std::string::npos; at += 2)
            ++n;
        return n;
    };
    // The event loop runs, as it does under a question; the replies are read.
    const auto pump = [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    };
    ASSERT_TRUE(Client::WaitFor([&] {
        pump();
        return replies() == 1;
    }));
    // Served once before the question, the client is admitted.
    ASSERT_EQ(::send(fd, "VERSION\r\n", 9, MSG_NOSIGNAL), 9);
    ASSERT_TRUE(Client::WaitFor([&] {
        pump();
        return replies() == 2;
    }));

    const std::string line = "HELLO " + std::string(8000, 'x') + "\r\n";
    std::size_t sent = 0;
    {
        const qx::CModalScope question;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500 && sent < (64u << 20)) {
            const std::size_t at = sent % line.size();
            const ssize_t n = ::send(fd, line.data() + at, line.size() - at, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            else
                pump();
        }
        pump();
        EXPECT_LT(sent, 32u << 20) << "the server went on reading while it could serve nothing";
        EXPECT_EQ(replies(), 2u) << "a command ran while the question was on the screen";
    }
    // Answered: the last line is finished, and every line is served in order.
    for (std::size_t at = sent % line.size(); at != 0;) {
        const ssize_t n = ::send(fd, line.data() + at, line.size() - at, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            at = sent % line.size();
        } else {
            pump();
        }
    }
    const std::size_t lines = sent / line.size();
    EXPECT_TRUE(Client::WaitFor([&] {
        pump();
        return replies() >= 2 + lines;
    })) << replies() << " of " << 2 + lines;
    EXPECT_EQ(replies(), 2 + lines);
    EXPECT_NE(received.find("\r\nERROR InvalidCommand HELLO xxx"), std::string::npos);
    ::close(fd);
}

// While a question is on the screen a client's line waits; a client that
// then closes with nothing waiting, or stays past the admission time, does
// not keep the place; one that ends its sending after its lines (and goes on
// reading) has them answered once the question is answered, if that comes
// within the line time.
TEST_F(SocketFixture, AClientWhoseLineWaitsForAQuestionDoesNotKeepThePlace)
{
    const auto read_all = [](int fd, std::string& received) {
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        return n == 0;  // the server closed
    };
    const auto greeted = [&](int fd) {
        std::string received;
        return Client::WaitFor([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            read_all(fd, received);
            return received.find("\r\n") != std::string::npos;
        }) ? received.substr(0, received.find("\r\n")) : std::string("<no greeting>");
    };
    // A server with the time-out, and a client greeted that sends `lines`,
    // which wait for the question.
    const auto held_client = [&](int timeout_ms, const std::string& lines) {
        config.port = FreePort();
        config.line_timeout_ms = timeout_ms;
        server = std::make_unique<CCommandServer>(host, config);
        const int fd = server->Start() ? PlainClient(config.port) : -1;
        if (fd >= 0 && (greeted(fd).rfind("QuorXPS OK ", 0) != 0 ||
                        ::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(lines.size()))) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    {
        const qx::CModalScope question;
        // The client closes with nothing sent: noticed long before any time-out.
        const int closing = held_client(20000, "");
        ASSERT_GE(closing, 0);
        QTest::qWait(100);
        ASSERT_TRUE(server->HasClient());
        ::close(closing);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server->HasClient(); }, 3000)) << "the closed client kept the place";

        // The client stays silent: closed after the admission time.
        const int waiting = held_client(400, "VERSION\r\n");
        ASSERT_GE(waiting, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server->HasClient(); }, 3000)) << "the waiting client kept the place";
        ::close(waiting);
    }
    EXPECT_TRUE(host.calls.empty());

    // Two lines, then the client ends its sending while the question is up:
    // both are answered after it, then the server closes.
    int half_closed = -1;
    {
        const qx::CModalScope question;
        half_closed = held_client(20000, "VERSION\r\nVERSION\r\n");
        ASSERT_GE(half_closed, 0);
        ASSERT_EQ(::shutdown(half_closed, SHUT_WR), 0);
        QTest::qWait(400);  // several of the held connection's hang-up checks
        ASSERT_TRUE(server->HasClient()) << "the lines of a client that ended its sending were dropped";
    }
    std::string replies;
    bool ended = false;
    EXPECT_TRUE(Client::WaitFor([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ended = read_all(half_closed, replies) || ended;
        return ended;
    }));
    EXPECT_EQ(replies, kVersion + "\r\n" + kVersion + "\r\n");
    ::close(half_closed);

    // An admitted client that ends its sending while the question stays up
    // (it may as well have closed: nothing tells the two apart) keeps the
    // place no longer than the line time.
    const int admitted = held_client(400, "VERSION\r\n");
    ASSERT_GE(admitted, 0);
    std::string first;
    ASSERT_TRUE(Client::WaitFor([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        read_all(admitted, first);
        return first == kVersion + "\r\n";
    }));
    {
        const qx::CModalScope question;
        ASSERT_EQ(::send(admitted, "VERSION\r\n", 9, MSG_NOSIGNAL), 9);
        ASSERT_EQ(::shutdown(admitted, SHUT_WR), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server->HasClient(); }, 3000))
            << "a client that ended its sending kept the place while the question stayed";
    }
    ::close(admitted);
}

// A burst of clients: each is answered at once, the first greeted and the
// others told the server is busy, none left to the system's retries.
TEST_F(SocketFixture, EveryClientOfABurstGetsItsAnswer)
{
    const auto listen_overflows = [] {
        // "TcpExt: ... ListenOverflows ..." names, then the same line's values.
        std::ifstream netstat("/proc/net/netstat");
        std::string names, values;
        while (std::getline(netstat, names) && std::getline(netstat, values)) {
            if (names.rfind("TcpExt:", 0) != 0)
                continue;
            std::istringstream n(names), v(values);
            std::string name, value;
            while (n >> name && v >> value)
                if (name == "ListenOverflows")
                    return std::stol(value);
        }
        return -1L;
    };
    ASSERT_TRUE(server->Start());
    const long overflows = listen_overflows();
    constexpr int kClients = 200;
    std::vector<int> fds;
    // Connections started without the event loop running, as a burst
    // reaches a program busy with something else.
    for (int i = 0; i < kClients; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(config.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int made = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ASSERT_TRUE(made == 0 || errno == EINPROGRESS) << std::strerror(errno);
        fds.push_back(fd);
    }
    std::vector<std::string> received(kClients);
    const auto answered = [&] {
        int n = 0;
        for (int i = 0; i < kClients; ++i) {
            char buffer[256];
            ssize_t got = 0;
            while ((got = ::read(fds[i], buffer, sizeof buffer)) > 0)
                received[i].append(buffer, static_cast<std::size_t>(got));
            n += received[i].find("\r\n") != std::string::npos;
        }
        return n;
    };
    EXPECT_TRUE(Client::WaitFor([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return answered() == kClients;
    })) << answered() << " of " << kClients << " clients answered";
    int greeted = 0, busy = 0;
    for (const std::string& text : received) {
        greeted += text.rfind("QuorXPS OK ", 0) == 0;
        busy += text == "QuorXPS BUSY\r\n";
    }
    EXPECT_EQ(greeted, 1);
    EXPECT_EQ(busy, kClients - 1);
    if (overflows >= 0) {
        EXPECT_EQ(listen_overflows(), overflows) << "connections were dropped by a full listen queue";
    }
    for (const int fd : fds)
        ::close(fd);
}

TEST_F(SocketFixture, AClientThatReadsNoRepliesIsHeldBack)
{
    config.max_unsent_bytes = 64 * 1024;
    server = std::make_unique<CCommandServer>(host, config);
    ASSERT_TRUE(server->Start());
    // A plain socket with a small receive buffer that the test reads only at the end.
    const int fd = PlainClient(config.port, 4096);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->HasClient(); }, 5000));

    // VERSION lines until the server stops reading.
    const std::string line = "VERSION\r\n";
    std::string pending;
    long sent_lines = 0;
    for (int round = 0; round < 20000 && !server->IsClientReadingPaused(); ++round) {
        if (pending.size() < 64 * 1024) {
            for (int i = 0; i < 1000; ++i)
                pending += line;
            sent_lines += 1000;
        }
        const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (n > 0)
            pending.erase(0, static_cast<std::size_t>(n));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(server->IsClientReadingPaused());
    EXPECT_GT(paints, 0);

    // Read everything: every line gets its reply, in order, and no more.
    std::string received;
    long replies = 0;
    char buffer[65536];
    const bool all = QTest::qWaitFor(
        [&] {
            if (!pending.empty()) {
                const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL);
                if (n > 0)
                    pending.erase(0, static_cast<std::size_t>(n));
            }
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                received.append(buffer, static_cast<std::size_t>(n));
            std::size_t at = 0;
            for (std::size_t end; (end = received.find("\r\n", at)) != std::string::npos; at = end + 2) {
                EXPECT_EQ(received.compare(at, end - at, replies == 0 ? std::string("QuorXPS OK ") + CVamasExp::kProgramVersion : kVersion), 0);
                ++replies;
            }
            received.erase(0, at);
            return replies == sent_lines + 1;
        },
        30000);
    EXPECT_TRUE(all) << replies << " of " << sent_lines + 1;
    EXPECT_FALSE(server->IsClientReadingPaused());
    ::close(fd);
}

TEST_F(SocketFixture, LoadLeavesNothingBehind)
{
    ASSERT_TRUE(server->Start());
    {
        // Warm-up: the first connection allocates what every later one reuses.
        Client warm(config.port);
        ASSERT_TRUE(warm.WaitLines(1));
        warm.Ask("VERSION");
        warm.Send("DISCONNECT\r\n");
        ASSERT_TRUE(warm.WaitClosed());
    }
    QTest::qWait(50);
    const int fds = OpenDescriptors();
    const long rss = ResidentKiB();

    Client client(config.port);
    ASSERT_TRUE(client.WaitLines(1));
    int paints_before = paints;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(client.Ask(i % 2 ? "VERSION" : "NEW_BATCH_SET"), i % 2 ? kVersion : "OK") << i;
    EXPECT_GT(paints, paints_before);
    client.Send("DISCONNECT\r\n");
    ASSERT_TRUE(client.WaitClosed());

    paints_before = paints;
    QElapsedTimer cycles;
    cycles.start();
    for (int i = 0; i < 50; ++i) {
        Client c(config.port);
        ASSERT_TRUE(c.WaitLines(1)) << i;
        ASSERT_EQ(c.lines[0].rfind("QuorXPS OK ", 0), 0u) << i;
        c.Send("DISCONNECT\r\n");
        ASSERT_TRUE(c.WaitClosed()) << i;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server->HasClient(); }, 5000)) << i;
    }
    // The window's timer is due every 5 ms: it must have ticked if the cycles
    // took several of its periods (on a fast machine they may not).
    if (cycles.elapsed() >= 25) {
        EXPECT_GT(paints, paints_before);
    }
    QTest::qWait(100);
    EXPECT_LE(OpenDescriptors(), fds);
    EXPECT_LT(ResidentKiB() - rss, 4096) << "resident memory grew";
}

TEST_F(SocketFixture, PythonClientRunsEveryCommand)
{
    const std::string example = std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms";
    fs::copy_file(example, dir.Path("template.vms"));
    {
        std::unique_ptr<CVamasFile> file = OpenVamasFile(example, false);
        ASSERT_TRUE(file);
        for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
            file->GetBlock(b)->SetNumberOfRegions(0);
            file->GetBlock(b)->SetNumberOfComponents(0);
        }
        ASSERT_TRUE(file->Write(dir.Path("target.vms")));
    }
    dir.Write("report.rpt", "header;File\nnewline\nvf;vmsfile\nvb0;RAW_AREA;r0\n");
    dir.Write("page.tff", "");
    config.token = "t0ken";
    config.allow_quit = true;
    server = std::make_unique<CCommandServer>(host, config);
    ASSERT_TRUE(server->Start());

    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("python3"),
                 {QString::fromStdString(std::string(QUORXPS_SOURCE_DIR) + "/tests/tools/command_server_client.py"),
                  QStringLiteral("--port"), QString::number(config.port), QStringLiteral("--folder"),
                  QString::fromStdString(dir.Path("")), QStringLiteral("--token"), QStringLiteral("t0ken"),
                  QStringLiteral("--quit"), QStringLiteral("--print")});
    ASSERT_TRUE(python.waitForStarted(10000));
    // The event loop runs while the client talks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return python.state() == QProcess::NotRunning; }, 120000));
    const std::string output = python.readAll().toStdString();
    EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(python.exitCode(), 0) << output;
    EXPECT_TRUE(fs::exists(dir.Path("target_r.txt")));
    EXPECT_TRUE(fs::exists(dir.Path("report.txt")));
    QTest::qWait(20);
    EXPECT_EQ(host.closes, 1);
}

} // namespace

#include "QtTestDesktop.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// A client on loopback that collects the lines it receives.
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
        connection = std::move(c);
        connection->on_line = [&](const std::string& line) {
            received.push_back(line.size() > 20 ? "long:" + std::to_string(line.size()) : line);
            if (line == "DISCONNECT") {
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
    ASSERT_TRUE(first.WaitLines(3));
    first.socket.write("TFF /data/a.tff\r\n");
    first.socket.write(QByteArray(10005, 'x') + "\r\n");
    ASSERT_TRUE(first.WaitLines(6));
    EXPECT_EQ(received, (Lines{"VERSION", "NEW_BATCH_SET", "LOAD_TFF /data/a.tff", "long:10000", "xxxxx"}));

    Client second(server->Port());
    ASSERT_TRUE(second.WaitLines(1));
    EXPECT_EQ(second.lines, Lines{"QuorXPS BUSY"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));

    first.socket.write("DISCONNECT\r\nVERSION\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(received.back(), "DISCONNECT") << "nothing is read after the connection was dropped";

    Client third(server->Port());
    ASSERT_TRUE(third.WaitLines(1));
    EXPECT_EQ(third.lines[0], "QuorXPS OK QuorXPS Version 0.1") << "the slot is free again";
    third.socket.disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return connection && !connection->IsOpen(); }, 5000));
}

TEST(QtSocket, APortInUseGivesNoServer)
{
    test::CQtTestDesktopScope desktop;
    qx::ServerSpec spec;
    auto first = qx::Desktop().Listen(spec, {});
    ASSERT_TRUE(first);
    spec.port = first->Port();
    EXPECT_FALSE(qx::Desktop().Listen(spec, {}));
    spec.address = "not an address";
    spec.port = 0;
    EXPECT_FALSE(qx::Desktop().Listen(spec, {}));
}

}  // namespace

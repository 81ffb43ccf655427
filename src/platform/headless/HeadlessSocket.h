// Sockets of the headless desktop: a listening "socket" that tests connect
// to in memory. A test client sends bytes, which the platform's line framing
// turns into lines delivered at once, and reads the lines the server sent.
#pragma once

#include "platform/LineAssembler.h"
#include "platform/SocketServer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class CHeadlessServer;

struct HeadlessConnectionState;

// The test's end of a connection.
class CFakeClient {
public:
    explicit CFakeClient(std::shared_ptr<HeadlessConnectionState> state) : m_state(std::move(state)) {}
    void Send(std::string_view bytes);
    void SendLine(std::string_view text);
    // Lines the server sent so far, without their CR LF.
    std::vector<std::string> Received() const;
    // False once the server aborted or dropped the connection, or the client closed it.
    bool IsOpen() const;
    void Close();

private:
    std::shared_ptr<HeadlessConnectionState> m_state;
};

class CHeadlessServer : public IServerSocket {
public:
    CHeadlessServer(ServerSpec spec, AcceptHandler on_accept);
    ~CHeadlessServer() override;
    bool IsListening() const override { return true; }
    int Port() const override { return m_spec.port; }

    // A new client connects: accepted, or refused with the refusal line.
    std::shared_ptr<CFakeClient> Connect();
    std::function<void()> on_destroyed;

private:
    ServerSpec m_spec;
    AcceptHandler m_on_accept;
    std::vector<std::weak_ptr<HeadlessConnectionState>> m_connections;
};

}  // namespace qx

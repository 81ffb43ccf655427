// A listening TCP socket with its client connections, for the command
// server: it binds to 127.0.0.1 unless told otherwise, serves at most
// `max_clients` clients (a further one receives `refusal_line` and is
// closed), and reports each complete line (see CLineAssembler) on the user
// interface thread, from the event loop: no call ever waits for the network.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qx {

class IClientConnection {
public:
    virtual ~IClientConnection() = default;  // closes the connection

    // Sends the text followed by CR LF at once; false once the connection
    // failed or was aborted (later sends are skipped).
    virtual bool SendLine(const std::string& text) = 0;
    // Closes the connection; no line is reported afterwards.
    virtual void Abort() = 0;
    virtual bool IsOpen() const = 0;

    // A complete line arrived; the handler may destroy the connection.
    std::function<void(const std::string& line)> on_line;
    // The peer closed the connection or it failed.
    std::function<void()> on_closed;
};

struct ServerSpec {
    int port = 0;                         // 0: any free port (see IServerSocket::Port)
    std::string address = "127.0.0.1";
    int backlog = 5;
    int max_clients = 1;
    std::string refusal_line;             // sent to a client beyond max_clients, then it is closed
    std::size_t max_line_length = 10000;
};

class IServerSocket {
public:
    virtual ~IServerSocket() = default;  // stops listening; connections handed out stay theirs
    virtual bool IsListening() const = 0;
    virtual int Port() const = 0;
};

// Called with each accepted connection; the receiver owns it.
using AcceptHandler = std::function<void(std::unique_ptr<IClientConnection> connection)>;

}  // namespace qx

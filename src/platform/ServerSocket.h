// A listening TCP socket for the command server: it binds to 127.0.0.1
// unless told otherwise, serves at most `max_clients` clients (a further one
// receives `refusal_line` and is closed), and hands each accepted
// connection to its owner. No call ever waits for the network.
#pragma once

#include "platform/ClientConnection.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>

namespace qx {

struct ServerSpec {
    int port = 0;                         // 0: any free port (see IServerSocket::Port)
    std::string address = "127.0.0.1";
    // Connections the system queues before they are accepted: a burst of
    // clients each gets its answer (the refusal included) instead of waiting
    // for the system to retry a connection it dropped.
    int backlog = SOMAXCONN;
    int max_clients = 1;
    std::string refusal_line;             // sent to a client beyond max_clients, then it is closed
    std::size_t max_line_length = 10000;
    int line_timeout_ms = 0;              // > 0: a line begun and not ended by then closes the connection
    int admission_timeout_ms = 0;         // > 0: a connection its owner has not admitted by then is closed
    std::size_t max_unsent_bytes = 0;     // > 0: while more than this waits to be sent, nothing more is read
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

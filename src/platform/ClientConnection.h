// One client connection of a listening socket: lines out with CR LF at
// once, complete lines in (see CLineAssembler) reported on the user
// interface thread from the event loop.
#pragma once

#include <functional>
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

}  // namespace qx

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
    // Reports no line any more and closes the connection after `delay_ms`
    // (reported as closed then); until then the connection holds its place.
    virtual void CloseAfter(int delay_ms) = 0;
    virtual bool IsOpen() const = 0;
    // The owner accepts the peer (ServerSpec::admission_timeout_ms no longer applies).
    virtual void Admit() = 0;
    // While held, no further line is reported and no more is read: what the
    // peer sends meanwhile waits in the network (and a line begun does not
    // time out). Releasing reports the lines that wait, in order.
    virtual void HoldLines(bool hold) = 0;
    // True while lines wait because the peer does not take the replies.
    virtual bool IsReadingPaused() const { return false; }

    // A complete line arrived; the handler may destroy the connection.
    std::function<void(const std::string& line)> on_line;
    // The peer closed the connection or it failed.
    std::function<void()> on_closed;
};

}  // namespace qx

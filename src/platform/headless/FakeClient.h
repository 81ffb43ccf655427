// The test's end of a connection to a headless listening socket: it sends
// bytes, which the platform's line framing turns into lines delivered at
// once to the server side, and reads the lines the server sent.
#pragma once

#include "platform/ClientConnection.h"
#include "platform/LineAssembler.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// What both ends of an in-memory connection share.
struct HeadlessConnectionState {
    explicit HeadlessConnectionState(std::size_t max_line) : assembler(max_line) {}
    CLineAssembler assembler;
    std::vector<std::string> sent;          // lines the server sent
    bool open = true;
    int close_delay_ms = -1;                // the delay of the server's CloseAfter, when it called it
    bool admitted = false;                  // the server admitted the client (no clock here: nothing times out)
    bool held = false;                      // lines wait in `held_lines` (IClientConnection::HoldLines)
    std::vector<std::string> held_lines;
    IClientConnection* server_side = nullptr;  // null once the server dropped it
};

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
    // The delay of the server's CloseAfter, or -1.
    int CloseDelay() const { return m_state->close_delay_ms; }
    bool IsAdmitted() const { return m_state->admitted; }

private:
    std::shared_ptr<HeadlessConnectionState> m_state;
};

}  // namespace qx

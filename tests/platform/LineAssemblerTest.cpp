/*
 * Cuts a byte stream into lines at CR LF, first with the assembler alone and then between a
 * simulated server and its clients. Chunks need not end where lines do: what is left over waits
 * for the next chunk. Complete lines reach on_line one at a time and in order, and the handler may
 * answer on the connection or destroy it. The server holds one client; another one gets the
 * refusal line and is closed until the first has gone.
 */
#include "platform/LineAssembler.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(LineAssembler, CutsLinesAtCrLf)
{
    struct Case {
        std::vector<std::string> chunks;
        Lines lines;
        std::string pending;
    };
    // A line is cut at 10000 bytes, so 10005 give one of 10000 and one of 5. Exactly 10000 are cut
    // as soon as they are reached, and the CR LF after them then ends an empty line.
    const std::string long_line(10005, 'x');
    // Chunks built by appending: GCC 12 warns (falsely) about operator+ on temporaries.
    std::string long_chunk = long_line, y_chunk(10000, 'y');
    long_chunk += "\r\n";
    y_chunk += "\r\n";
    // What a CR means depends on the byte after it, even across chunks: "SION\r" followed by
    // "\nOPEN" completes VERSION and leaves OPEN pending.
    const Case cases[] = {
        {{"VERSION\r\nNEW_BATCH_SET\r\n"}, {"VERSION", "NEW_BATCH_SET"}, ""},
        {{"VER", "SION\r", "\nOPEN"}, {"VERSION"}, "OPEN"},
        {{"A\rB\r\n"}, {"AB"}, ""},                 // a CR without LF is dropped
        {{"A\r\rB\r\n"}, {"AB"}, ""},               // ...and the byte after it kept
        {{"X\r\r\nOK\r\n"}, {"X", "OK"}, ""},       // CR CR LF ends a line
        {{"X\r", "\r", "\r\n"}, {"X"}, ""},
        {{"\r\n\r\n"}, {"", ""}, ""},
        {{"ab\ncd\r\n"}, {"ab\ncd"}, ""},           // a bare LF is text
        {{long_chunk}, {std::string(10000, 'x'), std::string(5, 'x')}, ""},
        {{y_chunk}, {std::string(10000, 'y'), ""}, ""},
    };
    for (const Case& c : cases) {
        // Unfinished text carries over from one Feed to the next, so each case needs its own
        // assembler.
        qx::CLineAssembler assembler;
        Lines lines;
        for (const std::string& chunk : c.chunks)
            for (std::string& line : assembler.Feed(chunk))
                lines.push_back(std::move(line));
        EXPECT_EQ(lines, c.lines) << c.chunks.front().substr(0, 20);
        EXPECT_EQ(assembler.Pending(), c.pending);
    }
    EXPECT_EQ(qx::CLineAssembler::Frame("OK"), "OK\r\n");
}

TEST(HeadlessSocket, OneClientAtATimeWithLinesInOrder)
{
    qx::CHeadlessDesktopScope desktop;
    std::unique_ptr<qx::IClientConnection> client;
    Lines received;
    qx::ServerSpec spec;
    spec.port = 5000;
    spec.refusal_line = "QuorXPS BUSY";
    auto server = qx::Desktop().Listen(spec, [&](std::unique_ptr<qx::IClientConnection> c) {
        client = std::move(c);
        client->on_line = [&](const std::string& line) {
            received.push_back(line);
            // The reset destroys the connection, so the reply belongs to the other branch only: no
            // client is left to send it.
            if (line == "DISCONNECT")
                client.reset();  // the handler drops the connection mid-batch
            else
                client->SendLine("OK");
        };
        client->SendLine("QuorXPS OK QuorXPS Version 0.1");
    });
    ASSERT_TRUE(server);
    EXPECT_EQ(desktop->Calls().back().caption, "") << "bound to 127.0.0.1 by default";
    EXPECT_EQ(desktop->Calls().back().text, "127.0.0.1");

    auto first = desktop->ConnectClient();
    // PART has no line end yet. It is held back until the next Send brings IAL, and the handler
    // sees PARTIAL once.
    first->Send("VERSION\r\nNEW_BATCH_SET\r\nPART");
    auto second = desktop->ConnectClient();
    EXPECT_FALSE(second->IsOpen());
    EXPECT_EQ(second->Received(), Lines{"QuorXPS BUSY"});
    // VERSION arrives in the same chunk as DISCONNECT but after it, so it is never delivered. The
    // three OKs answer VERSION, NEW_BATCH_SET and PARTIAL.
    first->Send("IAL\r\nDISCONNECT\r\nVERSION\r\n");
    EXPECT_EQ(received, (Lines{"VERSION", "NEW_BATCH_SET", "PARTIAL", "DISCONNECT"}));
    EXPECT_EQ(first->Received(), (Lines{"QuorXPS OK QuorXPS Version 0.1", "OK", "OK", "OK"}));
    EXPECT_FALSE(first->IsOpen());

    auto third = desktop->ConnectClient();  // the slot is free again
    EXPECT_TRUE(third->IsOpen());
    EXPECT_EQ(third->Received().size(), 1u);
}

}  // namespace

#!/usr/bin/env python3
"""A client of the QuorXPS command server: runs every command against a
folder prepared with a copy of the example and checks the replies and the
files written. Standard library only.

The folder holds: template.vms (the template, e.g. a copy of
examples/SiO2-on-Si.vms), target.vms (a file to process with it),
report.rpt (a report template) and page.tff (a tile-format file). The
server should allow only that folder ("server allowed folder =" in the
parameter file): a path beside it is expected to be refused.

    command_server_client.py --port 5000 --folder /tmp/run [--token T] [--quit] [--print]
"""
import argparse
import os
import socket
import sys


class Client:
    def __init__(self, host, port, timeout):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.buffer = b""

    def line(self):
        while b"\r\n" not in self.buffer:
            data = self.sock.recv(65536)
            if not data:
                raise ConnectionError("connection closed by the server")
            self.buffer += data
        text, self.buffer = self.buffer.split(b"\r\n", 1)
        return text.decode("latin-1")

    def send(self, text):
        self.sock.sendall(text.encode("latin-1") + b"\r\n")

    def ask(self, text):
        self.send(text)
        return self.line()

    def closed(self):
        try:
            return self.sock.recv(1) == b""
        except OSError:
            return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--token")
    parser.add_argument("--quit", action="store_true", help="end with QUIT (the server must allow it)")
    parser.add_argument("--print", action="store_true", help="also send PRINT (prints on the default printer)")
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()

    folder = os.path.abspath(args.folder)
    path = lambda name: os.path.join(folder, name)
    failures = []

    def expect(reply, wanted, what):
        ok = reply.startswith(wanted) if wanted.endswith(" ") else reply == wanted
        if not ok:
            failures.append("%s: got %r, expected %r" % (what, reply, wanted))

    def expect_file(name, what):
        if not os.path.isfile(path(name)) or os.path.getsize(path(name)) == 0:
            failures.append("%s: %s was not written" % (what, name))

    client = Client(args.host, args.port, args.timeout)
    expect(client.line(), "QuorXPS OK ", "greeting")
    if args.token:
        expect(client.ask("AUTH " + args.token), "OK", "AUTH")

    expect(client.ask("VERSION"), "OK QuorXPS ", "VERSION")
    expect(client.ask("NEW_BATCH_SET"), "OK", "NEW_BATCH_SET")
    expect(client.ask("OPEN_VAMASFILE " + path("template.vms")), "OK", "OPEN_VAMASFILE")
    expect(client.ask("SAVE_VAMASFILE " + path("template.vms")), "OK", "SAVE_VAMASFILE")
    expect(client.ask("PROC_VAMASFILE iSVD " + path("template.vms")), "OK", "PROC_VAMASFILE")
    expect(client.ask("LOAD_TEMPLATE " + path("template.vms")), "OK", "LOAD_TEMPLATE")
    expect(client.ask("LOAD_RPT " + path("report.rpt")), "OK", "LOAD_RPT")
    expect(client.ask("APPLY " + path("target.vms")), "OK", "APPLY")
    with open(path("target.vms"), encoding="latin-1") as f:
        if "Template File: " + path("template.vms") not in f.read():
            failures.append("APPLY: target.vms does not name its template")
    expect(client.ask("SAVE_REPORT " + path("report.txt")), "OK", "SAVE_REPORT")
    expect_file("report.txt", "SAVE_REPORT")
    expect(client.ask("CONVERT " + path("target.vms")), "OK ", "CONVERT")
    expect(client.ask("LOAD_TFF " + path("page.tff")), "OK", "LOAD_TFF")
    expect(client.ask("DISPLAY"), "OK", "DISPLAY")
    expect(client.ask("FPRINT " + path("page.svg")), "OK", "FPRINT")
    expect_file("page.svg", "FPRINT")
    if args.print:
        expect(client.ask("PRINT"), "OK", "PRINT")
    expect(client.ask("EXPORT_R " + path("target.vms")), "OK", "EXPORT_R")
    expect_file("target_r.txt", "EXPORT_R")

    # Errors: the reason, then the line as sent.
    expect(client.ask("HELLO"), "ERROR InvalidCommand HELLO", "unknown command")
    expect(client.ask("OPEN_VAMASFILE"), "ERROR NoFile OPEN_VAMASFILE", "OPEN_VAMASFILE without a path")
    outside = os.path.join(os.path.dirname(folder), "outside.vms")
    expect(client.ask("APPLY " + outside), "ERROR PathNotAllowed APPLY " + outside, "path outside the folders")

    if args.quit:
        client.send("QUIT")
        if not client.closed():
            failures.append("QUIT: the connection stayed open")
    else:
        client.send("DISCONNECT")
        if not client.closed():
            failures.append("DISCONNECT: the connection stayed open")

    for failure in failures:
        print(failure, file=sys.stderr)
    print("command server client: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

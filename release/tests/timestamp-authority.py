#!/usr/bin/env python3
"""A throwaway RFC 3161 time-stamping authority, which stands in for a
releaser's to sign the Windows packages with a timestamp and check it.

It answers on 127.0.0.1, at a free port, each POST of a time-stamp query
(application/timestamp-query) with the reply of `openssl ts -reply` made
with the configuration FOLDER/tsa.cnf that release/tests/throwaway-keys.sh
wrote (application/timestamp-reply).

usage: timestamp-authority.py start FOLDER   serves in the background, and
                                             prints the environment that
                                             names it, for `eval`
       timestamp-authority.py stop FOLDER    stops it

While it serves, FOLDER holds its process id (authority.pid) and its log
(authority.log).
"""

import http.server
import os
import signal
import subprocess
import sys
import tempfile
import time


class Authority(http.server.BaseHTTPRequestHandler):
    config = None

    def do_POST(self):
        if self.headers.get("Content-Type") != "application/timestamp-query":
            self.send_error(415, "a POST of application/timestamp-query")
            return
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as scratch:
            query_file = os.path.join(scratch, "query.tsq")
            reply_file = os.path.join(scratch, "reply.tsr")
            with open(query_file, "wb") as out:
                out.write(query)
            made = subprocess.run(
                ["openssl", "ts", "-reply", "-config", self.config,
                 "-queryfile", query_file, "-out", reply_file],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
            if made.returncode != 0:
                sys.stderr.write(made.stderr.decode(errors="replace"))
                self.send_error(400, "openssl ts -reply refused the query")
                return
            with open(reply_file, "rb") as reply_in:
                reply = reply_in.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


def start(folder):
    Authority.config = os.path.join(folder, "tsa.cnf")
    if not os.path.isfile(Authority.config):
        sys.exit(f"{Authority.config} is missing: release/tests/throwaway-keys.sh makes it")
    # One request at a time: each takes the next serial number of the file.
    server = http.server.HTTPServer(("127.0.0.1", 0), Authority)
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    pid = os.fork()
    if pid:
        with open(os.path.join(folder, "authority.pid"), "w", encoding="ascii") as out:
            out.write(f"{pid}\n")
        print(f"export CATALOGO_TIMESTAMP_URL='{url}'")
        return
    # The server, on its own: no terminal, and no pipe of the caller's held open.
    os.setsid()
    log = os.open(os.path.join(folder, "authority.log"),
                  os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    null = os.open(os.devnull, os.O_RDONLY)
    os.dup2(null, 0)
    os.dup2(log, 1)
    os.dup2(log, 2)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        server.serve_forever()
    finally:
        server.server_close()


def stop(folder):
    pid_file = os.path.join(folder, "authority.pid")
    try:
        with open(pid_file, encoding="ascii") as pid_in:
            pid = int(pid_in.read())
    except FileNotFoundError:
        return
    try:
        os.kill(pid, signal.SIGTERM)
        for _ in range(50):
            os.kill(pid, 0)
            time.sleep(0.1)
    except ProcessLookupError:
        pass
    os.remove(pid_file)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit("usage: timestamp-authority.py start|stop FOLDER")
    folder = os.path.realpath(sys.argv[2])
    if sys.argv[1] == "start":
        start(folder)
    else:
        stop(folder)


if __name__ == "__main__":
    main()

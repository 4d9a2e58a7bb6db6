#!/usr/bin/env python3
"""Serves a site at the project's address, from this machine, as a proxy
serves it to the machines behind it: an HTTP proxy on 127.0.0.1 that
answers a tunnel to the address's host (CONNECT HOST:443) with TLS, under
a certificate for HOST, and the requests in the tunnel with the files of
ROOT; any other host is refused. Requests made to the proxy itself, an
address of 127.0.0.1, are served from ROOT as well. ROOT is read afresh at
every request: a link there may be pointed at another site between them.

Prints the port it listens on, then serves until it is stopped.

usage: serve.py ROOT HOST CERTIFICATE KEY
"""

import functools
import http.server
import socket
import ssl
import sys
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    # Keep-alive: apt and dnf ask for many files in one connection.
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, host, context, **kwargs):
        self.host = host
        self.context = context
        super().__init__(*args, **kwargs)

    def do_CONNECT(self):
        host, _, port = self.path.rpartition(":")
        if host != self.host or port != "443":
            self.send_error(403, "this proxy reaches %s:443 alone" % self.host)
            return
        self.send_response(200, "Connection established")
        self.end_headers()
        try:
            tunnel = self.context.wrap_socket(self.connection, server_side=True)
        except (ssl.SSLError, OSError) as error:
            self.log_message("TLS with the client failed: %s", error)
            self.close_connection = True
            return
        # The requests in the tunnel, each answered as a request made to
        # the host itself.
        Handler(tunnel, self.client_address, self.server, host=self.host,
                context=self.context, directory=self.directory)
        self.close_connection = True

    def translate_path(self, path):
        # A request through a plain proxy names the whole address.
        if "://" in path:
            path = urllib.parse.urlsplit(path).path or "/"
        return super().translate_path(path)

    def log_message(self, format, *args):
        sys.stderr.write("%s\n" % (format % args))


def main():
    root, host, certificate, key = sys.argv[1:]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    handler = functools.partial(Handler, host=host, context=context, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Serves a folder of static files on 127.0.0.1, with WebAssembly's type.

    python3 scripts/web_serve.py DIR [PORT [--with-parent]]
    python3 scripts/web_serve.py --check-port PORT

PORT 0 picks a free port. The first line printed is the address. With
--with-parent the server ends when its standard input closes. --check-port
only checks that PORT is a port number that is free on 127.0.0.1.

Only regular files inside DIR are served (a folder's index.html for the
folder): no listings, nothing a link leads to outside DIR. A malformed path
gets 400, anything else not served 404. A client that sends nothing for
kTimeout seconds is dropped, and at most kMaxClients are served at once (the
others wait to be accepted). Errors are one line on standard error.
"""
import email.utils
import http.server
import os
import socket
import stat
import sys
import threading
import urllib.parse

kTimeout = 5
kMaxClients = 32

PROGRAM = "web_serve.py"


class UsageError(Exception):
    """A fault in the command line or the port, said in one line."""


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}
    timeout = kTimeout

    def end_headers(self):
        # A rebuilt page is always fetched anew.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass

    def resolve(self):
        """The served file's real path, or an HTTP status if there is none."""
        raw = urllib.parse.urlsplit(self.path).path
        try:
            path = urllib.parse.unquote(raw, errors="strict")
        except UnicodeDecodeError:
            return http.HTTPStatus.BAD_REQUEST
        parts = path.split("/")
        if not path.startswith("/") or "\0" in path or "\\" in path or ".." in parts:
            return http.HTTPStatus.BAD_REQUEST
        real = os.path.realpath(os.path.join(self.server.folder, *[p for p in parts if p]))
        if os.path.commonpath([real, self.server.folder]) != self.server.folder:
            return http.HTTPStatus.NOT_FOUND
        if os.path.isdir(real) and path.endswith("/"):
            return self.resolve_index(real)
        return real

    def resolve_index(self, folder):
        index = os.path.realpath(os.path.join(folder, "index.html"))
        if os.path.commonpath([index, self.server.folder]) != self.server.folder:
            return http.HTTPStatus.NOT_FOUND
        return index

    def send_head(self):
        path = self.resolve()
        if isinstance(path, http.HTTPStatus):
            self.send_error(path)
            return None
        try:
            served = open(path, "rb")
        except OSError:
            self.send_error(http.HTTPStatus.NOT_FOUND)
            return None
        status = os.fstat(served.fileno())
        if not stat.S_ISREG(status.st_mode):
            served.close()
            self.send_error(http.HTTPStatus.NOT_FOUND)
            return None
        self.send_response(http.HTTPStatus.OK)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(status.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(status.st_mtime, usegmt=True))
        self.end_headers()
        return served


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, folder, port):
        self.folder = os.path.realpath(folder)
        self.slots = threading.BoundedSemaphore(kMaxClients)
        super().__init__(("127.0.0.1", port), Handler)

    def process_request(self, request, client_address):
        """Waits for a free slot before a client gets its thread."""
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        """One line for a request that failed, nothing for a client that went away."""
        error = sys.exc_info()[1]
        if not isinstance(error, (ConnectionError, TimeoutError)):
            print(f"{PROGRAM}: a request from {client_address[0]} failed: {error}", file=sys.stderr, flush=True)


def parse_port(text):
    """The port number text gives, 0 to 65535."""
    if not text.isdigit() or not text.isascii() or int(text) > 65535:
        raise UsageError(f'"{text}" is not a port: give a whole number from 0 to 65535 (0 picks a free one)')
    return int(text)


def check_port(port):
    """Raises UsageError unless the port is free on 127.0.0.1."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        probe.bind(("127.0.0.1", port))
    except OSError as error:
        raise UsageError(f"port {port} on 127.0.0.1 cannot be used: {error.strerror}") from None
    finally:
        probe.close()


def stop_with_parent():
    """Ends the server once its standard input closes: its parent has gone."""
    sys.stdin.read()
    os._exit(0)


def serve(folder, port, with_parent):
    if not os.path.isdir(folder):
        raise UsageError(f"{folder} is not a folder")
    try:
        server = Server(folder, port)
    except OSError as error:
        raise UsageError(f"port {port} on 127.0.0.1 cannot be used: {error.strerror}") from None
    if with_parent:
        threading.Thread(target=stop_with_parent, daemon=True).start()
    with server:
        print(f"Serving Velk Flame on http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


def main(args):
    if len(args) == 2 and args[0] == "--check-port":
        check_port(parse_port(args[1]))
        return
    if not 1 <= len(args) <= 3 or (len(args) == 3 and args[2] != "--with-parent"):
        raise UsageError("usage: web_serve.py DIR [PORT [--with-parent]] or web_serve.py --check-port PORT")
    port = parse_port(args[1]) if len(args) > 1 else 8000
    serve(args[0], port, len(args) == 3)


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except UsageError as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        sys.exit(2)

#!/usr/bin/env python3
"""Serves a folder of static files on 127.0.0.1, with WebAssembly's type.

    python3 scripts/web_serve.py DIR [PORT [--with-parent]]

PORT 0 picks a free port. The first line printed is the address. With
--with-parent the server ends when its standard input closes.
"""
import functools
import http.server
import os
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def end_headers(self):
        # A rebuilt page is always fetched anew.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def stop_with_parent():
    """Ends the server once its standard input closes: its parent has gone."""
    sys.stdin.read()
    os._exit(0)


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    if "--with-parent" in sys.argv[3:]:
        threading.Thread(target=stop_with_parent, daemon=True).start()
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Serving Velk Flame on http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()

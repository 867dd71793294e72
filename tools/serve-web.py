#!/usr/bin/env python3
"""Serves the browser build's site folder over http.

Usage: tools/serve-web.py [SITE_DIR] [--host ADDR] [--port N]

Binds 127.0.0.1 unless told otherwise: the site is for the person at this
computer, and --host 0.0.0.0 opens it to the local network on purpose.
"""

import argparse
import http.server
import os
import socket
import sys
from functools import partial
from pathlib import Path

DEFAULT_SITE = Path(__file__).resolve().parent.parent / "build-web" / "site"

# Browsers refuse a wasm module's streaming compile, a manifest or a module
# script served with a generic type; the platform's MIME table lacks some.
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ogg": "audio/ogg",
    ".ttf": "font/ttf",
    ".ttc": "font/collection",
    ".otf": "font/otf",
    ".plist": "application/xml",
    ".txt": "text/plain; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    # Keep-alive: the site is about a hundred files.
    protocol_version = "HTTP/1.1"
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES, "": "application/octet-stream"}

    # Every response is revalidated (a 304 when unchanged), so a new build is
    # seen at once and the service worker's check for a new version is never
    # answered from a stale HTTP cache. Validation is by a tag of the file's
    # modification time in nanoseconds, size and inode: Last-Modified dates
    # are whole seconds, and a build written within the second of the last
    # visit would look unchanged.
    etag = None

    def file_tag(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        try:
            info = os.stat(path)
        except OSError:
            return None
        return f'"{info.st_mtime_ns:x}-{info.st_size:x}-{info.st_ino:x}"'

    def not_modified(self):
        self.etag = self.file_tag()
        del self.headers["If-Modified-Since"]
        asked = [tag.strip() for tag in self.headers.get("If-None-Match", "").split(",")]
        if self.etag is None or self.etag not in asked:
            return False
        self.send_response(304)
        self.end_headers()
        return True

    def do_GET(self):
        if not self.not_modified():
            super().do_GET()

    def do_HEAD(self):
        if not self.not_modified():
            super().do_HEAD()

    def send_header(self, keyword, value):
        if keyword.lower() != "last-modified":
            super().send_header(keyword, value)

    def end_headers(self):
        if self.etag:
            self.send_header("ETag", self.etag)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.quiet:
            return
        super().log_message(format, *args)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    quiet = False


def addresses_to_open(host: str, port: int) -> list[str]:
    if host not in ("0.0.0.0", "::", ""):
        shown = f"[{host}]" if ":" in host else host
        return [f"http://{shown}:{port}/"]
    found = ["127.0.0.1"]
    # The address the computer would use to reach the local network; no
    # packet is sent by connecting a UDP socket.
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            probe.connect(("10.255.255.255", 1))
            lan = probe.getsockname()[0]
            if lan not in found:
                found.append(lan)
    except OSError:
        pass
    return [f"http://{a}:{port}/" for a in found]


def main() -> int:
    parser = argparse.ArgumentParser(description="Serves the browser build of the game.")
    parser.add_argument("site", nargs="?", default=str(DEFAULT_SITE), help="site folder (default: build-web/site)")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8640, help="port (default 8640; 0 picks a free one)")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()

    site = Path(args.site)
    if not (site / "index.html").is_file():
        print(f"serve-web: {site} holds no index.html; build it with tools/web-build.sh build-web", file=sys.stderr)
        return 2
    Server.quiet = args.quiet
    # An address with a colon is IPv6.
    Server.address_family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
    try:
        server = Server((args.host, args.port), partial(Handler, directory=str(site)))
    except OSError as error:
        print(f"serve-web: cannot listen on {args.host} port {args.port}: {error.strerror}", file=sys.stderr)
        return 2
    port = server.server_address[1]
    print("Starfall is served from " + str(site) + "; open:", flush=True)
    for address in addresses_to_open(args.host, port):
        print("  " + address, flush=True)
    print("Ctrl-C stops it.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

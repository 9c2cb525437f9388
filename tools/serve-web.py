#!/usr/bin/env python3
"""Serves a folder (the browser build) on 127.0.0.1, cross-origin isolated
(the headers the threaded module's shared memory needs).

usage: serve-web.py FOLDER PORT"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{'.wasm': 'application/wasm'})

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=folder))
    print('Skyvex on http://127.0.0.1:%d/skyvex.html' % server.server_port, flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()

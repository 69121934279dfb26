#!/usr/bin/env python3
"""A TCP relay on loopback for tests: forwards every connection made to it
to one target and back. Prints the port it listens on, then runs until it
is killed. One thread does all the work, so stopping the process (SIGSTOP)
freezes every path through it at once, as a hung network would; the
kernel still accepts connections and buffers data meanwhile.

Usage: tcp_relay.py TARGET_HOST TARGET_PORT
"""
import selectors
import socket
import sys


def main():
    target = (sys.argv[1], int(sys.argv[2]))
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print(listener.getsockname()[1], flush=True)

    sel = selectors.DefaultSelector()
    sel.register(listener, selectors.EVENT_READ, None)

    def close(sock):
        peer = sel.get_key(sock).data
        for s in (sock, peer):
            try:
                sel.unregister(s)
            except (KeyError, ValueError):
                pass
            s.close()

    while True:
        for key, _ in sel.select():
            if key.data is None:
                client, _ = listener.accept()
                try:
                    server = socket.create_connection(target)
                except OSError:
                    client.close()
                    continue
                sel.register(client, selectors.EVENT_READ, server)
                sel.register(server, selectors.EVENT_READ, client)
                continue
            sock = key.fileobj
            if sock.fileno() < 0:
                continue  # closed with its peer earlier in this round
            try:
                data = sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                close(sock)
                continue
            try:
                key.data.sendall(data)
            except OSError:
                close(sock)


if __name__ == "__main__":
    main()

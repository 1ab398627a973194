#!/usr/bin/env python3
"""Watches a baresip instance through its ctrl_tcp socket and logs its call events.

    baresip_observer.py PORT LOG [SECONDS [DIAL-TARGET]]

Each event is written as one line "TIME TYPE DIRECTION PARAM". With DIAL-TARGET it first asks
baresip to dial it (through the same connection: baresip gives its events to its newest control
client only). Standard library only; ends by itself after SECONDS (default 120) or when baresip
closes the connection.
"""
import json
import socket
import sys
import time


def main():
    port, log_path = int(sys.argv[1]), sys.argv[2]
    end = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 120.0)
    sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    sock.settimeout(0.2)
    buf = b""
    with open(log_path, "a", buffering=1) as log:
        log.write("%.3f CONNECTED\n" % time.time())
        if len(sys.argv) > 4:
            p = json.dumps({"command": "dial", "params": sys.argv[4], "token": "observer"})
            sock.sendall(("%d:%s," % (len(p), p)).encode())
        while time.time() < end:
            try:
                data = sock.recv(4096)
            except socket.timeout:
                continue
            if not data:
                break
            buf += data
            while b":" in buf:
                length, rest = buf.split(b":", 1)
                n = int(length)
                if len(rest) < n + 1:
                    break
                msg = json.loads(rest[:n])
                buf = rest[n + 1:]
                if msg.get("event") and msg.get("class") == "call":
                    log.write("%.3f %s %s %s\n" % (time.time(), msg.get("type"),
                                                   msg.get("direction"), msg.get("param")))
    return 0


if __name__ == "__main__":
    sys.exit(main())

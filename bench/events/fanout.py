"""Measures live event fan-out: a customer writes in through the demo route, and each open
event stream is timed until its message.created event for that message arrives."""

import http.client
import json
import selectors
import socket
import statistics
import sys
import threading
import time
import urllib.parse


def call(base, method, path, token=None, body=None):
    url = urllib.parse.urlsplit(base)
    conn = http.client.HTTPConnection(url.hostname, url.port, timeout=30)
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    conn.request(method, path, json.dumps(body) if body is not None else None, headers)
    res = conn.getresponse()
    data = res.read()
    conn.close()
    if res.status >= 300:
        raise SystemExit(f"{method} {path}: {res.status} {data[:200]!r}")
    return json.loads(data) if data else None


class Stream:
    """One event stream over a plain socket; the body is chunked, events are text blocks."""

    def __init__(self, base, token):
        url = urllib.parse.urlsplit(base)
        self.sock = socket.create_connection((url.hostname, url.port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock.sendall(
            (
                "GET /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                f"Authorization: Bearer {token}\r\nAccept: text/event-stream\r\n\r\n"
            ).encode()
        )
        self.raw = b""
        self.text = ""
        self.head = None
        while self.head is None or ": connected" not in self.text:
            self.read()

    def read(self):
        data = self.sock.recv(65536)
        if not data:
            raise SystemExit("a stream ended")
        self.raw += data
        if self.head is None:
            end = self.raw.find(b"\r\n\r\n")
            if end < 0:
                return
            self.head = self.raw[:end].decode()
            if " 200 " not in self.head.split("\r\n")[0]:
                raise SystemExit("stream refused: " + self.head)
            self.raw = self.raw[end + 4 :]
        while True:
            line_end = self.raw.find(b"\r\n")
            if line_end < 0:
                return
            size = int(self.raw[:line_end], 16)
            if len(self.raw) < line_end + 2 + size + 2:
                return
            self.text += self.raw[line_end + 2 : line_end + 2 + size].decode()
            self.raw = self.raw[line_end + 2 + size + 2 :]

    def created_ids(self):
        """The message ids of complete message.created events received so far."""
        found = []
        while "\n\n" in self.text:
            block, self.text = self.text.split("\n\n", 1)
            lines = dict(
                line.split(": ", 1) for line in block.split("\n") if ": " in line and not line.startswith(":")
            )
            if lines.get("event") == "message.created":
                found.append(json.loads(lines["data"])["message"]["id"])
        return found


def main():
    base, password, clients, messages = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    login = call(
        base,
        "POST",
        "/api/v1/auth/login",
        body={
            "email": "wanjiru@savannahome.co.ke",
            "password": password,
            "organization_slug": "",
            "remember_me": False,
        },
    )
    token = login["access_token"]
    customer = call(base, "GET", "/api/v1/conversations?limit=1", token)["items"][0]["customer_id"]
    streams = [Stream(base, token) for _ in range(clients)]
    selector = selectors.DefaultSelector()
    for s in streams:
        selector.register(s.sock, selectors.EVENT_READ, s)

    latencies = []
    for i in range(messages):
        sent = {}

        def post():
            sent["at"] = time.perf_counter()
            sent["id"] = call(
                base, "POST", f"/api/v1/demo/customers/{customer}/messages", token, {"body": f"Habari {i}"}
            )["id"]

        poster = threading.Thread(target=post)
        poster.start()
        arrived = {}  # stream index -> (time, ids seen)
        seen = [[] for _ in streams]
        deadline = time.perf_counter() + 30
        while True:
            done = "id" in sent and all(sent["id"] in ids for ids in seen)
            if done:
                break
            if time.perf_counter() > deadline:
                raise SystemExit("events did not arrive within 30 s")
            for key, _ in selector.select(timeout=0.05):
                stream = key.data
                stream.read()
                now = time.perf_counter()
                index = streams.index(stream)
                for mid in stream.created_ids():
                    seen[index].append(mid)
                    arrived.setdefault((index, mid), now)
        poster.join()
        for index in range(len(streams)):
            latencies.append((arrived[(index, sent["id"])] - sent["at"]) * 1000)

    latencies.sort()
    p50 = statistics.median(latencies)
    p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))]
    print(
        f"live events: customer message -> message.created on {clients} streams, "
        f"{messages} messages, loopback"
    )
    print(f"{'p50':>8} {'p99':>8} {'max':>8}")
    print(f"{p50:7.2f}ms {p99:7.2f}ms {latencies[-1]:7.2f}ms")


if __name__ == "__main__":
    main()

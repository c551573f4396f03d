#!/usr/bin/python3
"""A scripted stand-in for the networking service: wss on 127.0.0.1.

  fake_service.py --make-ca DIR
      writes DIR/ca.pem and DIR/ca.key (a CA made for this test run) and exits.
  fake_service.py --ca DIR [--leaf trusted|othername|untrusted] [--upgrade MODE]
      serves on a free port of 127.0.0.1 with a certificate for 127.0.0.1 signed
      by that CA ("othername": for another name; "untrusted": by a CA of its own).

Control: one JSON object per line on stdin, one per line on stdout.
  out: {"event":"listening","port":N}
       {"event":"open","n":K,"path":P,"headers":[[name,value],...],"alpn":A}
       {"event":"message","n":K,"text":T}  (binary: "hex")
       {"event":"closed","n":K,"code":C,"reason":R}
       {"event":"pong","n":K}
  in:  {"do":"send","text":T} {"do":"sendBinary","hex":H}
       {"do":"sendFragments","parts":[T,...]} {"do":"raw","hex":H}
       {"do":"close","code":C,"reason":R} {"do":"ping"} {"do":"drop"}
       {"do":"stall"}                   stop reading from the connection
       {"do":"upgrade","mode":"normal|refuse|badaccept|silent","status":403,"body":B}
       {"do":"reply","to":T,"text":R}   answer each message T with R (R null: stop)
       {"do":"greet","text":T}          send T in the same write as each 101
       {"do":"helpRelay","code":C,"ice":L,"limit":N}
                                        act as the help service between two connections:
                                        "helpOpen" gets code C with the ICE list L, "helpJoin"
                                        with C pairs the two ("ice", "joined", "request"),
                                        "mirrorStart" sends a paired mirror request to the
                                        other connection, "helpAccept" gives "accepted" to
                                        both, "helpSig" is relayed, "helpEnd" ends the other
       {"do":"quit"}
Commands act on the newest connection. The process ends by itself after
--lifetime seconds so that no test can leave it behind.
"""

import argparse
import asyncio
import datetime
import http
import ipaddress
import json
import os
import ssl
import sys
import tempfile

import websockets
import websockets.legacy.server as legacy
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def out(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def make_ca():
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name("fake service test CA")).issuer_name(name("fake service test CA"))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                                         data_encipherment=False, key_agreement=False, key_cert_sign=True, crl_sign=True,
                                         encipher_only=False, decipher_only=False), critical=True)
            .sign(key, hashes.SHA256()))
    return key, cert


def make_leaf(ca_key, ca_cert, host_is_ip, host):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.utcnow()
    alt = x509.IPAddress(ipaddress.ip_address(host)) if host_is_ip else x509.DNSName(host)
    cert = (x509.CertificateBuilder().subject_name(name(host)).issuer_name(ca_cert.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName([alt]), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .sign(ca_key, hashes.SHA256()))
    return key, cert


def pem_key(key):
    return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption())


class Service:
    def __init__(self):
        self.connections = {}
        self.newest = None
        self.count = 0
        self.upgrade = {"mode": "normal", "status": 403, "body": "refused"}
        self.replies = {}
        self.help = None
        self.greeting = None


service = Service()


class Protocol(legacy.WebSocketServerProtocol):
    def write_http_response(self, status, headers, body=None):
        super().write_http_response(status, headers, body)
        if status == 101 and service.greeting is not None:
            data = service.greeting.encode()
            frame = bytes([0x81]) + (bytes([len(data)]) if len(data) < 126 else bytes([126, len(data) >> 8, len(data) & 255])) + data
            self.transport.write(frame)


async def process_request(path, headers):
    mode = service.upgrade["mode"]
    if mode == "refuse":
        return (http.HTTPStatus(service.upgrade["status"]), [("Content-Type", "text/plain")], service.upgrade["body"].encode())
    if mode == "badaccept":
        return (http.HTTPStatus.SWITCHING_PROTOCOLS, [("Upgrade", "websocket"), ("Connection", "Upgrade"), ("Sec-WebSocket-Accept", "c29tZXRoaW5nIGVsc2U=")], b"")
    if mode == "silent":
        await asyncio.sleep(3600)
    return None


async def handler(ws, path):
    service.count += 1
    n = service.count
    service.connections[n] = ws
    service.newest = n
    ssl_object = ws.transport.get_extra_info("ssl_object")
    out({"event": "open", "n": n, "path": path, "headers": [[k, v] for k, v in ws.request_headers.raw_items()],
         "alpn": ssl_object.selected_alpn_protocol() if ssl_object else None})
    try:
        async for message in ws:
            if isinstance(message, bytes):
                out({"event": "message", "n": n, "hex": message.hex()})
            else:
                out({"event": "message", "n": n, "text": message})
                reply = service.replies.get(message)
                if reply is not None:
                    await ws.send(reply)
                if service.help is not None:
                    await help_relay(n, message)
    except websockets.ConnectionClosed:
        pass
    finally:
        out({"event": "closed", "n": n, "code": ws.close_code, "reason": ws.close_reason})
        service.connections.pop(n, None)


async def help_relay(n, text):
    try:
        m = json.loads(text)
    except ValueError:
        return
    if not isinstance(m, dict):
        return
    h = service.help
    kind = m.get("type")
    other = h["pair"].get(n)

    async def to(k, obj):
        target = service.connections.get(k)
        if target is not None:
            await target.send(json.dumps(obj))

    if kind == "helpOpen":
        h["customer"] = n
        await to(n, {"type": "help", "state": "code", "code": h["code"], "iceServers": h["ice"]})
    elif kind == "helpJoin" and m.get("code") == h["code"] and h.get("customer") is not None:
        c = h["customer"]
        h["pair"] = {c: n, n: c}
        await to(n, {"type": "help", "state": "ice", "iceServers": h["ice"]})
        await to(n, {"type": "help", "state": "joined", "peer": {"name": "Customer"}})
        await to(c, {"type": "help", "state": "request", "helper": {"name": "Supporter"}})
    elif kind == "mirrorStart":
        others = [k for k in service.connections if k != n]
        if others:
            c = min(others)
            h["pair"] = {c: n, n: c}
            await to(n, {"type": "help", "state": "joined", "peer": {"name": "Desk"}})
            await to(c, {"type": "help", "state": "request", "mirror": True, "paired": True, "helper": {"name": "Tablet"}})
    elif kind == "helpAccept" and other is not None:
        for k in (n, other):
            await to(k, {"type": "help", "state": "accepted", "limit": h["limit"]})
    elif kind == "helpSig" and other is not None:
        await to(other, m)
    elif kind == "helpEnd" and other is not None:
        await to(other, {"type": "help", "state": "ended", "reason": m.get("reason", "")})
        h["pair"] = {}


async def await_pong(ws, n):
    try:
        waiter = await ws.ping()
        await asyncio.wait_for(waiter, 10)
        out({"event": "pong", "n": n})
    except Exception:
        pass


async def command(line):
    cmd = json.loads(line)
    what = cmd.get("do")
    if what == "quit":
        os._exit(0)
    if what == "upgrade":
        service.upgrade.update({k: v for k, v in cmd.items() if k != "do"})
        return
    if what == "reply":
        if cmd.get("text") is None:
            service.replies.pop(cmd["to"], None)
        else:
            service.replies[cmd["to"]] = cmd["text"]
        return
    if what == "greet":
        service.greeting = cmd.get("text")
        return
    if what == "helpRelay":
        service.help = {"code": cmd.get("code", ""), "ice": cmd.get("ice", []), "limit": cmd.get("limit", 0), "pair": {}}
        out({"event": "done", "do": what})
        return
    ws = service.connections.get(service.newest)
    if ws is None:
        out({"event": "error", "text": "no connection for " + what})
        return
    if what == "send":
        await ws.send(cmd["text"])
    elif what == "sendBinary":
        await ws.send(bytes.fromhex(cmd["hex"]))
    elif what == "sendFragments":
        await ws.send(iter(cmd["parts"]))
    elif what == "raw":
        ws.transport.write(bytes.fromhex(cmd["hex"]))
    elif what == "close":
        asyncio.ensure_future(ws.close(cmd.get("code", 1000), cmd.get("reason", "")))
    elif what == "ping":
        asyncio.ensure_future(await_pong(ws, service.newest))
    elif what == "drop":
        ws.transport.abort()
    elif what == "stall":
        ws.transport.pause_reading()
    out({"event": "done", "do": what})


async def serve(args):
    with open(os.path.join(args.ca, "ca.key"), "rb") as f:
        ca_key = serialization.load_pem_private_key(f.read(), None)
    with open(os.path.join(args.ca, "ca.pem"), "rb") as f:
        ca_cert = x509.load_pem_x509_certificate(f.read())
    if args.leaf == "untrusted":
        ca_key, ca_cert = make_ca()
    key, cert = make_leaf(ca_key, ca_cert, args.leaf != "othername", "127.0.0.1" if args.leaf != "othername" else "elsewhere.test")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.set_alpn_protocols(["h2", "http/1.1"])
    with tempfile.TemporaryDirectory() as folder:
        chain = os.path.join(folder, "leaf.pem")
        with open(chain, "wb") as f:
            f.write(cert.public_bytes(serialization.Encoding.PEM) + pem_key(key))
        context.load_cert_chain(chain)
    service.upgrade["mode"] = args.upgrade

    server = await legacy.serve(handler, "127.0.0.1", 0, ssl=context, create_protocol=Protocol,
                                process_request=process_request, ping_interval=None, max_size=None,
                                compression=None)
    port = server.sockets[0].getsockname()[1]
    out({"event": "listening", "port": port})

    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader(limit=16 * 1024 * 1024)
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)

    async def commands():
        while True:
            line = await reader.readline()
            if not line:
                os._exit(0)
            if line.strip():
                await command(line)

    try:
        await asyncio.wait_for(commands(), args.lifetime)
    except asyncio.TimeoutError:
        pass
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-ca")
    parser.add_argument("--ca")
    parser.add_argument("--leaf", default="trusted", choices=["trusted", "othername", "untrusted"])
    parser.add_argument("--upgrade", default="normal")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    if args.make_ca:
        key, cert = make_ca()
        with open(os.path.join(args.make_ca, "ca.pem"), "wb") as f:
            f.write(cert.public_bytes(serialization.Encoding.PEM))
        with open(os.path.join(args.make_ca, "ca.key"), "wb") as f:
            f.write(pem_key(key))
        return
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()

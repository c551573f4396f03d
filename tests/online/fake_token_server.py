"""A stand-in for the sign-in server's token endpoint: https on 127.0.0.1.

  fake_token_server.py DIR [LIFETIME_S]
      writes DIR/ca.pem (a CA made for this run), serves on a free port with a
      certificate for 127.0.0.1 signed by it and prints {"port": N} on stdout.

Paths: POST /token answers {"access_token":"A","refresh_token":"R"} and counts
the posts; POST /moved answers 307 with Location /token; GET /count answers
{"posts": N}. The process ends by itself after 120 s (DIR/spki.txt: the
base64 SHA-256 of the server key, for a browser told to trust that key).

The authorisation side, for a real browser: GET /authorize shows the page
with the buttons "Allow" and "Deny"; GET /decide?choice=... answers 302 to
the redirect address with a code, the state and iss (or error=access_denied).
GET /mode?next=M spoils the next answer: wrong-state, wrong-iss, empty-code,
or no-refresh (the code's token answer carries no refresh_token). A code is
exchanged once, only with the verifier of its S256 challenge, for the
refresh token "R-browser-N".
"""

import base64
import datetime
import hashlib
import html
import http.server
import ipaddress
import json
import os
import ssl
import sys
import threading
import urllib.parse

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def certificates(folder):
    now = datetime.datetime.utcnow()
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca = (x509.CertificateBuilder().subject_name(name("token test CA")).issuer_name(name("token test CA"))
          .public_key(ca_key.public_key()).serial_number(x509.random_serial_number())
          .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
          .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
          .sign(ca_key, hashes.SHA256()))
    key = ec.generate_private_key(ec.SECP256R1())
    leaf = (x509.CertificateBuilder().subject_name(name("127.0.0.1")).issuer_name(ca.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .sign(ca_key, hashes.SHA256()))
    with open(os.path.join(folder, "ca.pem"), "wb") as f:
        f.write(ca.public_bytes(serialization.Encoding.PEM))
    spki = key.public_key().public_bytes(serialization.Encoding.DER, serialization.PublicFormat.SubjectPublicKeyInfo)
    with open(os.path.join(folder, "spki.txt"), "w") as f:
        f.write(base64.b64encode(hashlib.sha256(spki).digest()).decode())
    with open(os.path.join(folder, "leaf.pem"), "wb") as f:
        f.write(leaf.public_bytes(serialization.Encoding.PEM))
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return os.path.join(folder, "leaf.pem")


posts = 0
lock = threading.Lock()
mode = "normal"
requests = {}   # state -> (redirect_uri, code_challenge) of an authorisation page shown
codes = {}      # code -> (code_challenge, redirect_uri)
issued = 0
origin = ""

PAGE = """<!doctype html><meta charset=utf-8><title>Sign in</title>
<p>Zantu Mix asks to use your account on %s.</p>
<form action="/decide" method="get"><input type="hidden" name="state" value="%s">
<button id="allow" name="choice" value="allow">Allow</button>
<button id="deny" name="choice" value="deny">Deny</button></form>"""


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body, extra=None):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def page(self, status, text, extra=None):
        data = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def exchange(self, form):
        global issued
        with lock:
            code = form.get("code", "")
            challenge, redirect = codes.pop(code, (None, None))
            verifier = form.get("code_verifier", "")
            made = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).decode().rstrip("=")
            if challenge is None or made != challenge or form.get("redirect_uri") != redirect:
                self.answer(400, {"error": "invalid_grant"})
                return
            issued += 1
            token = "R-browser-%d" % issued
            spoil = mode == "no-refresh"
        self.answer(200, {"access_token": "A"} if spoil else {"access_token": "A", "refresh_token": token})

    def do_POST(self):
        global posts
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode(errors="replace")
        form = dict(urllib.parse.parse_qsl(body, keep_blank_values=True))
        if self.path == "/token" and form.get("grant_type") == "authorization_code":
            self.exchange(form)
            return
        if self.path == "/moved":
            self.answer(307, {}, {"Location": "/token"})
            return
        with lock:
            posts += 1
        self.answer(200, {"access_token": "A", "refresh_token": "R"})

    def do_GET(self):
        global mode
        path, _, query = self.path.partition("?")
        q = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
        if path == "/mode":
            with lock:
                mode = q.get("next", "normal")
            self.answer(200, {"mode": mode})
        elif path == "/authorize":
            with lock:
                requests[q.get("state", "")] = (q.get("redirect_uri", ""), q.get("code_challenge", ""))
            self.page(200, PAGE % (html.escape(q.get("device_name", "")), html.escape(q.get("state", ""), quote=True)))
        elif path == "/decide":
            with lock:
                redirect, challenge = requests.pop(q.get("state", ""), ("", ""))
                spoil = mode
            if not redirect.startswith("http://127.0.0.1:"):
                self.page(400, "unknown request")
                return
            state = "not-the-state" if spoil == "wrong-state" else q.get("state", "")
            iss = "https://elsewhere.test" if spoil == "wrong-iss" else origin
            if q.get("choice") == "allow":
                code = "" if spoil == "empty-code" else base64.urlsafe_b64encode(os.urandom(12)).decode()
                with lock:
                    codes[code] = (challenge, redirect)
                params = {"code": code, "state": state, "iss": iss}
            else:
                params = {"error": "access_denied", "state": state, "iss": iss}
            self.page(302, "", {"Location": redirect + "?" + urllib.parse.urlencode(params)})
        else:
            with lock:
                self.answer(200, {"posts": posts})


def main():
    leaf = certificates(sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(leaf)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    global origin
    origin = "https://127.0.0.1:%d" % server.server_address[1]
    threading.Timer(float(sys.argv[2]) if len(sys.argv) > 2 else 120, lambda: os._exit(0)).start()
    print(json.dumps({"port": server.server_address[1]}), flush=True)
    server.serve_forever()


main()

# A local HTTPS server for the update tests: prints its port, then serves the
# files of ROOT until killed, logging every requested path to LOG (one a line).
# The first path step may script the answer: /plus1/ (one byte more than the
# file), /minus1/ (one byte short, the full length announced), /s206/ and
# /s201/ (those statuses), /tohttp/ (a redirect to plain http), /slow/ (100
# bytes a write), /hang/ (the headers, then silence).
# Usage: update_server.py CERT KEY ROOT LOG
import http.server, os, ssl, sys, time

cert, key, root, log = sys.argv[1:5]

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, data, length=None, chunk=65536, pause=0.0):
        self.send_response(status)
        self.send_header("Content-Length", str(len(data) if length is None else length))
        self.end_headers()
        for at in range(0, len(data), chunk):
            self.wfile.write(data[at:at + chunk])
            self.wfile.flush()
            if pause:
                time.sleep(pause)

    def do_GET(self):
        with open(log, "a") as f:
            f.write(self.path + "\n")
        steps = self.path.strip("/").split("/", 1)
        kind, rest = (steps[0], steps[1]) if len(steps) == 2 and steps[0] in (
            "plus1", "minus1", "s206", "s201", "tohttp", "slow", "hang") else ("", self.path.strip("/"))
        path = os.path.join(root, rest)
        try:
            if kind == "tohttp":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:%d/%s" % (self.server.server_address[1], rest))
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if not os.path.isfile(path):
                self.send(404, b"")
                return
            data = open(path, "rb").read()
            if kind == "plus1":
                self.send(200, data + b"x")
            elif kind == "minus1":
                self.send(200, data[:-1], length=len(data))
                self.close_connection = True
            elif kind == "s206":
                self.send(206, data)
            elif kind == "s201":
                self.send(201, data)
            elif kind == "slow":
                self.send(200, data, chunk=100, pause=0.001)
            elif kind == "hang":
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[:10])
                self.wfile.flush()
                time.sleep(600)
            else:
                self.send(200, data)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()

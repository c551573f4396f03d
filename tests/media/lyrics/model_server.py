# A local HTTPS server for the model download tests: prints its port, then
# serves scripted answers until killed. Usage: model_server.py CERT KEY SIZE
import http.server, ssl, sys, time

cert, key, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
body = bytes((i * 7 + 3) % 251 for i in range(size))

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, data, length=None, pause=0.0):
        self.send_response(200)
        self.send_header("Content-Length", str(len(data) if length is None else length))
        self.end_headers()
        for at in range(0, len(data), 16384):
            self.wfile.write(data[at:at + 16384])
            if pause:
                time.sleep(pause)

    def do_GET(self):
        kind = self.path.strip("/").split("/")[0]
        try:
            if kind == "ok":
                self.send_body(body)
            elif kind == "wrong":
                self.send_body(bytes(reversed(body)))
            elif kind == "short":
                self.send_body(body[: size // 2], length=size)
                self.close_connection = True
            elif kind == "slow":
                self.send_body(body, pause=0.05)
            elif kind == "endless":
                self.send_response(200)
                self.end_headers()
                self.close_connection = True
                while True:
                    self.wfile.write(body[:16384])
            elif kind == "tohttp":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:%d/ok/model.bin" % self.server.server_address[1])
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif kind == "loop":
                self.send_response(302)
                self.send_header("Location", "/loop/model.bin")
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()

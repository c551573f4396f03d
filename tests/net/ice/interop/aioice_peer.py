#!/usr/bin/python3
"""An independent ICE agent for the agent's tests: python3-aioice, controlled, on 127.0.0.1 only.

Talks to the test over stdin and stdout in plain lines:
  out "ufrag U", "pwd P", one "candidate:..." line each, "end"   its credentials and candidates
  in  the same for the test's side
  out "connected" or "failed TEXT"                               how its own connect ended
  in  "quit" (or the end of stdin)                               closes and exits
With --answer-from-another-port every binding success response it sends leaves from a
second socket on another port, correctly signed, so that the path is not symmetric.
The whole run is bounded by --limit seconds.
"""

import argparse
import asyncio
import socket
import sys

import aioice.ice
from aioice import Candidate, Connection, stun

# aioice leaves loopback addresses out of its host candidates; here it has only that one.
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]


def emit(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def answer_from_another_port():
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    plain_send = aioice.ice.StunProtocol.send_stun

    def send_stun(self, message, addr):
        if message.message_method == stun.Method.BINDING and message.message_class == stun.Class.RESPONSE:
            other.sendto(bytes(message), addr)
        else:
            plain_send(self, message, addr)

    aioice.ice.StunProtocol.send_stun = send_stun


async def read_line(reader):
    line = await reader.readline()
    if not line:
        raise EOFError
    return line.decode().strip()


async def run(args):
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)

    connection = Connection(ice_controlling=False, use_ipv6=False)
    await connection.gather_candidates()
    emit("ufrag " + connection.local_username)
    emit("pwd " + connection.local_password)
    for c in connection.local_candidates:
        emit("candidate:" + c.to_sdp())
    emit("end")
    while True:
        line = await read_line(reader)
        if line == "end":
            break
        if line.startswith("ufrag "):
            connection.remote_username = line[6:]
        elif line.startswith("pwd "):
            connection.remote_password = line[4:]
        elif line.startswith("candidate:"):
            await connection.add_remote_candidate(Candidate.from_sdp(line[10:]))
    await connection.add_remote_candidate(None)
    try:
        await asyncio.wait_for(connection.connect(), args.connect_limit)
        emit("connected")
    except Exception as e:  # noqa: BLE001 - the test only needs the outcome
        emit("failed " + repr(e))
    try:
        while True:
            if await read_line(reader) == "quit":
                break
    except EOFError:
        pass
    await connection.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer-from-another-port", action="store_true")
    parser.add_argument("--connect-limit", type=float, default=10.0)
    parser.add_argument("--limit", type=float, default=60.0)
    args = parser.parse_args()
    if args.answer_from_another_port:
        answer_from_another_port()
    try:
        asyncio.run(asyncio.wait_for(run(args), args.limit))
    except (asyncio.TimeoutError, EOFError):
        pass


if __name__ == "__main__":
    main()

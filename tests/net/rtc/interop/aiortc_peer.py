#!/usr/bin/python3
"""An independent peer for the facade's tests: python3-aiortc on 127.0.0.1 only.

Talks to the test over stdin and stdout, one JSON object a line:
  out {"sdp": ...}                   its complete description (offer or answer)
  in  {"sdp": ...}                   the test's description
  out {"open": label}                a channel is open
  out {"sent": label, "sha256": h}   it sent one message of --size random bytes there
  out {"got": label, "size": n, "sha256": h}   a binary message arrived
  out {"text": label, "value": s}    a text message arrived
  out {"closed": label}              a channel closed
  in  {"reopen": label, "as": name}  sends a DATA_CHANNEL_OPEN for name on label's stream, in use
  out {"reopened": label}            it did
  in  {"create": label, "ordered": b, "maxRetransmits": n, "maxPacketLifeTime": n}
                                     opens a channel of that type (the last two may be null)
  in  {"rawopen": label, "type": t}  sends a DATA_CHANNEL_OPEN of channel type t on a free stream
  out {"rawopened": label, "stream": n}  it did
The "text" and "got" lines carry "unordered": whether the message's DATA chunks came unordered.
  in  {"drop": text}                 every DATA chunk whose user data is text is counted and thrown
                                     away unread (never acknowledged), as a lossy path would
  in  {"copies": text}               asks how many such chunks came
  out {"copies": text, "count": n}   that many
  in  {"quit": true}                 closes and exits
The whole run is bounded by --limit seconds.
"""

import argparse
import asyncio
import hashlib
import json
import os
import struct
import sys

import aioice.ice
import aiortc.rtcsctptransport as sctp
from aiortc import RTCConfiguration, RTCIceServer, RTCPeerConnection, RTCSessionDescription

# aioice leaves loopback addresses out of its host candidates; here it has only that one.
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]


# The U bit of the last DATA chunk that carried a user message, by stream.
unordered_by_stream = {}
plain_receive_data_chunk = sctp.RTCSctpTransport._receive_data_chunk


# The DATA chunks thrown away, by user data.
dropped_copies = {}


async def recording_receive_data_chunk(self, chunk):
    if chunk.user_data in dropped_copies:
        dropped_copies[chunk.user_data] += 1
        return
    if chunk.protocol != sctp.WEBRTC_DCEP:
        unordered_by_stream[chunk.stream_id] = bool(chunk.flags & sctp.SCTP_DATA_UNORDERED)
    await plain_receive_data_chunk(self, chunk)


sctp.RTCSctpTransport._receive_data_chunk = recording_receive_data_chunk


def emit(value):
    sys.stdout.write(json.dumps(value) + "\n")
    sys.stdout.flush()


def with_message_size(sdp, size):
    # aiortc reassembles messages of any size but announces 65536; the tests send more.
    lines = [l for l in sdp.split("\r\n") if not l.startswith("a=max-message-size:")]
    out = []
    for line in lines:
        out.append(line)
        if line.startswith("m=application"):
            out.append("a=max-message-size:%d" % size)
    return "\r\n".join(out)


def announced(sdp, args):
    # --announce 0 leaves aiortc's own limit in the description.
    return sdp if args.announce == 0 else with_message_size(sdp, args.announce or args.size)


async def read_line(reader):
    line = await reader.readline()
    if not line:
        raise EOFError
    return json.loads(line)


async def run(args):
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)

    servers = []
    if args.turn:
        servers.append(RTCIceServer(urls="turn:" + args.turn, username=args.user, credential=args.password))
    pc = RTCPeerConnection(RTCConfiguration(iceServers=servers))
    channels = {}

    def attach(channel):
        channels[channel.label] = channel

        @channel.on("close")
        def on_close():
            emit({"closed": channel.label})

        def opened():
            emit({"open": channel.label})
            payload = os.urandom(args.size)
            channel.send(payload)
            emit({"sent": channel.label, "sha256": hashlib.sha256(payload).hexdigest()})

        @channel.on("message")
        def on_message(message):
            unordered = unordered_by_stream.get(channel.id)
            if isinstance(message, str):
                emit({"text": channel.label, "value": message, "unordered": unordered})
            else:
                emit({"got": channel.label, "size": len(message), "sha256": hashlib.sha256(message).hexdigest(),
                      "unordered": unordered})

        if channel.readyState == "open":
            opened()
        else:
            channel.on("open", opened)

    @pc.on("datachannel")
    def on_datachannel(channel):
        attach(channel)

    if args.role == "offer":
        for label in ("video", "input"):
            attach(pc.createDataChannel(label))
        await pc.setLocalDescription(await pc.createOffer())
        emit({"sdp": announced(pc.localDescription.sdp, args)})
        answer = await read_line(reader)
        await pc.setRemoteDescription(RTCSessionDescription(sdp=answer["sdp"], type="answer"))
    else:
        offer = await read_line(reader)
        await pc.setRemoteDescription(RTCSessionDescription(sdp=offer["sdp"], type="offer"))
        await pc.setLocalDescription(await pc.createAnswer())
        emit({"sdp": announced(pc.localDescription.sdp, args)})

    while True:
        try:
            command = await read_line(reader)
        except EOFError:
            break
        if command.get("quit"):
            break
        if "reopen" in command:
            # A DATA_CHANNEL_OPEN (reliable, ordered, no protocol) on a stream already in use.
            channel = channels[command["reopen"]]
            label = command["as"].encode("utf8")
            data = struct.pack("!BBHLHH", 3, 0, 0, 0, len(label), 0) + label
            await pc.sctp._send(channel.id, 50, data)
            emit({"reopened": command["reopen"]})
        if "drop" in command:
            dropped_copies[command["drop"].encode("utf8")] = 0
        if "copies" in command:
            emit({"copies": command["copies"], "count": dropped_copies.get(command["copies"].encode("utf8"), 0)})
        if "create" in command:
            attach(pc.createDataChannel(command["create"], ordered=command.get("ordered", True),
                                        maxRetransmits=command.get("maxRetransmits"),
                                        maxPacketLifeTime=command.get("maxPacketLifeTime")))
        if "rawopen" in command:
            transport = pc.sctp
            stream = transport._data_channel_id
            while stream in transport._data_channels:
                stream += 2
            label = command["rawopen"].encode("utf8")
            data = struct.pack("!BBHLHH", 3, command["type"], 0, 0, len(label), 0) + label
            await transport._send(stream, sctp.WEBRTC_DCEP, data)
            emit({"rawopened": command["rawopen"], "stream": stream})
    await pc.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--role", choices=["offer", "answer"], required=True)
    parser.add_argument("--size", type=int, default=262144)
    parser.add_argument("--limit", type=float, default=60.0)
    parser.add_argument("--announce", type=int, help="the max-message-size to announce; 0 keeps aiortc's own")
    parser.add_argument("--turn", help="host:port of a TURN server over UDP")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    args = parser.parse_args()
    try:
        asyncio.run(asyncio.wait_for(run(args), args.limit))
    except asyncio.TimeoutError:
        emit({"error": "time limit"})
        sys.exit(2)


if __name__ == "__main__":
    main()

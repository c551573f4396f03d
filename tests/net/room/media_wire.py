#!/usr/bin/env python3
"""Recomputes the room's media protection independently, for the tests.

  media_wire.py keys SECRET LEG                  key, hp and iv of one leg (hex)
  media_wire.py seal SECRET EPOCH SALT COUNTER SOURCE PLAIN
                                                 a sealed media message (hex)
  media_wire.py protect SECRET LEG HEADER PN BODY
                                                 a protected datagram (hex)

SECRET, HEADER and PLAIN/BODY are hex ("-" for none); the numbers are decimal. Only the
python3-cryptography primitives are used (HMAC-SHA256, AES-256-GCM, AES-256-ECB).
"""

import hashlib
import hmac
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM


def leg_keys(secret, leg):
    def label(name):
        return hmac.new(secret, b"orvixlink v2 " + leg.encode() + b" " + name, hashlib.sha256).digest()
    return label(b"key"), label(b"hp"), label(b"iv")[:12]


def seal(secret, epoch, salt, counter, source, plain):
    key = hmac.new(secret, b"orvixlink media v1", hashlib.sha256).digest()
    head = bytes([epoch]) + struct.pack("<II", salt, counter)
    nonce = head[1:9] + struct.pack("<I", source)
    aad = head + struct.pack("<I", source)
    return head + AESGCM(key).encrypt(nonce, plain, aad)


def protect(secret, leg, header, pn, body):
    key, hp, iv = leg_keys(secret, leg)
    nonce = bytearray(iv)
    for i in range(4):
        nonce[8 + i] ^= (pn >> (8 * i)) & 0xFF
    pn_bytes = struct.pack("<I", pn)
    sealed = AESGCM(key).encrypt(bytes(nonce), body, header + pn_bytes)
    encryptor = Cipher(algorithms.AES(hp), modes.ECB()).encryptor()
    mask = (encryptor.update(sealed[:16]) + encryptor.finalize())[:4]
    masked = bytes(a ^ b for a, b in zip(pn_bytes, mask))
    return header + masked + sealed


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def main(argv):
    verb = argv[1]
    if verb == "keys":
        print(" ".join(k.hex() for k in leg_keys(unhex(argv[2]), argv[3])))
    elif verb == "seal":
        secret, epoch, salt, counter, source, plain = argv[2:8]
        print(seal(unhex(secret), int(epoch), int(salt), int(counter), int(source), unhex(plain)).hex())
    elif verb == "protect":
        secret, leg, header, pn, body = argv[2:7]
        print(protect(unhex(secret), leg, unhex(header), int(pn), unhex(body)).hex())
    else:
        sys.exit("unknown verb " + verb)


if __name__ == "__main__":
    main(sys.argv)

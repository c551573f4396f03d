"""Verifies device-key signatures with an independent ECDSA implementation.

Usage: verify_signatures.py FILE
FILE holds the hex public point (65 bytes) on its first line, the hex message on
its second, then one hex r||s signature (64 bytes) a line. Exits 0 when every
signature verifies over SHA-256 and all differ.
"""
import sys

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import encode_dss_signature


def main():
    with open(sys.argv[1], encoding="ascii") as f:
        lines = [line.strip() for line in f if line.strip()]
    point = bytes.fromhex(lines[0])
    message = bytes.fromhex(lines[1])
    signatures = [bytes.fromhex(line) for line in lines[2:]]
    key = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), point)
    for raw in signatures:
        if len(raw) != 64:
            print("signature of", len(raw), "bytes")
            return 1
        r = int.from_bytes(raw[:32], "big")
        s = int.from_bytes(raw[32:], "big")
        try:
            key.verify(encode_dss_signature(r, s), message, ec.ECDSA(hashes.SHA256()))
        except InvalidSignature:
            print("signature does not verify:", raw.hex())
            return 1
    if len(set(signatures)) != len(signatures):
        print("repeated signature")
        return 1
    print(len(signatures), "signatures verify")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""velmora.dll under wine, driven from Linux through dll_host.exe.

Usage: dll_driver.py WINE DLL_HOST NATIVE_LIBRARY

Checks, with the DLL called by ordinal and by name:
- a round trip (keygen, sign, verify; a changed message fails);
- interop with the Linux build: signatures made under wine verify in the
  native libvelmora.so and with python-ecdsa (whose public key is d*G), and
  signatures made by libvelmora.so and by python-ecdsa verify under wine;
- the failure table: malformed or out-of-range texts, keys off the curve, r or s
  out of range, a sum at infinity, changed messages and texts, null pointers,
  one buffer for both keygen outputs; failing calls write nothing.
Prints VELMORA_SEED; set it to replay a run.
"""

import base64
import ctypes
import hashlib
import os
import random
import subprocess
import sys

from ecdsa import ecdsa, ellipticcurve

# The curve of docs/curve.md.
P = 0xFFFFFFFFFFFFFFFF0000000000000017
A = 0xFFFFFFFFFFFFFFFF0000000000000014
B = 0x64DCE90633842DFE1122203DDC8CD375
N = 0xFFFFFFFFFFFFFFFF3C348EABDDC0EC4D
GX = 0x35BC487850A099C25C76188F87626B1B
GY = 0x0BA27EED68667D545A0E12B65807BA4E
CURVE = ellipticcurve.CurveFp(P, A, B, 1)
G = ellipticcurve.Point(CURVE, GX, GY, N)

failures = []


def check(condition, what):
    if not condition:
        print("FAIL  " + what)
        failures.append(what)


def encode(*values):
    return base64.b64encode(b"".join(v.to_bytes(16, "little") for v in values)).decode()


def decode(text, count):
    raw = base64.b64decode(text, validate=True)
    return [int.from_bytes(raw[16 * i : 16 * i + 16], "little") for i in range(count)]


def digest_scalar(message):
    return int.from_bytes(hashlib.sha1(message).digest(), "big") % N


class WineHost:
    """dll_host.exe under wine, one request per line."""

    def __init__(self, wine, host, way):
        self.process = subprocess.Popen(
            [wine, host, way], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True
        )
        greeting = self.process.stdout.readline().strip()
        check(greeting == "ready", "dll_host (%s): %s" % (way, greeting))
        if greeting != "ready":
            sys.exit(1)

    def ask(self, *fields):
        self.process.stdin.write(" ".join(fields) + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().split()

    def keygen(self):
        answer = self.ask("K")
        return (answer[1], answer[2]) if answer[0] == "1" else None

    def sign(self, private_text, message):
        return self.ask("S", hex_text(private_text), hex_message(message))

    def verify(self, public_text, message, signature_text):
        answer = self.ask("V", hex_text(public_text), hex_message(message), hex_text(signature_text))
        return int(answer[0])

    def close(self):
        self.process.stdin.close()
        status = self.process.wait(timeout=60)
        check(status == 0, "dll_host exit status %d" % status)


def hex_text(text):
    return text.encode().hex() or "-"


def hex_message(message):
    return message.hex() or "-"


class NativeLibrary:
    """The Linux build's libvelmora.so."""

    def __init__(self, path):
        self.library = ctypes.CDLL(path)
        for name in ("ECDSA_Keygen", "ECDSA_Sign", "ECDSA_Verify"):
            getattr(self.library, name).restype = ctypes.c_int32

    def keygen(self):
        public, private = ctypes.create_string_buffer(45), ctypes.create_string_buffer(25)
        assert self.library.ECDSA_Keygen(public, private) == 1
        return public.value.decode(), private.value.decode()

    def sign(self, private_text, message):
        signature = ctypes.create_string_buffer(45)
        result = self.library.ECDSA_Sign(
            private_text.encode(), message, ctypes.c_uint32(len(message)), signature
        )
        return signature.value.decode() if result == 1 else None

    def verify(self, public_text, message, signature_text):
        return self.library.ECDSA_Verify(
            public_text.encode(), message, ctypes.c_uint32(len(message)), signature_text.encode()
        )


def python_ecdsa_accepts(private_text, public_text, message, signature_text):
    (d,) = decode(private_text, 1)
    x, y = decode(public_text, 2)
    r, s = decode(signature_text, 2)
    Q = d * G
    if (Q.x(), Q.y()) != (x, y):
        return False
    public = ecdsa.Public_key(G, ellipticcurve.Point(CURVE, x, y, N))
    return public.verifies(digest_scalar(message), ecdsa.Signature(r, s))


def round_trip(host, way):
    public_text, private_text = host.keygen()
    message = b"signed under wine"
    answer = host.sign(private_text, message)
    check(answer[0] == "1", "%s: sign" % way)
    check(host.verify(public_text, message, answer[1]) == 1, "%s: verify" % way)
    check(host.verify(public_text, message[:-1], answer[1]) == 0, "%s: shorter message" % way)


def interop(host, native, rng, rounds):
    for round_index in range(rounds):
        length = rng.choice([0, 1, 55, 56, 64, rng.randrange(1, 2000)])
        message = bytes(rng.randrange(256) for _ in range(length))
        # Made under wine, checked on Linux.
        public_text, private_text = host.keygen()
        answer = host.sign(private_text, message)
        check(answer[0] == "1", "wine sign, %d bytes" % length)
        if answer[0] != "1":
            continue
        signature = answer[1]
        check(native.verify(public_text, message, signature) == 1,
              "libvelmora.so verifies a wine signature: %s %s %s" % (public_text, message.hex(), signature))
        check(python_ecdsa_accepts(private_text, public_text, message, signature),
              "python-ecdsa accepts a wine key pair and signature: %s %s" % (private_text, signature))
        check(host.verify(public_text, message + b"x", signature) == 0, "wine rejects a longer message")
        # Made on Linux, checked under wine.
        native_public, native_private = native.keygen()
        native_signature = native.sign(native_private, message)
        check(host.verify(native_public, message, native_signature) == 1,
              "wine verifies a libvelmora.so signature: %s %s %s" % (native_public, message.hex(), native_signature))
        check(host.verify(native_public, message, signature) == 0, "wine rejects a signature under another key")
        # Made by python-ecdsa with the wine key: the full digest verifies, its
        # leftmost 128 bits do not.
        (d,) = decode(private_text, 1)
        signer = ecdsa.Private_key(ecdsa.Public_key(G, d * G), d)
        full = signer.sign(digest_scalar(message), rng.randrange(1, N))
        cut = signer.sign(int.from_bytes(hashlib.sha1(message).digest()[:16], "big"), rng.randrange(1, N))
        check(host.verify(public_text, message, encode(full.r, full.s)) == 1,
              "wine verifies a python-ecdsa signature")
        check(host.verify(public_text, message, encode(cut.r, cut.s)) == 0,
              "wine rejects a signature over the digest's leftmost 128 bits")
        # The same private key text signs alike on both sides.
        check(native.verify(public_text, message, native.sign(private_text, message)) == 1,
              "libvelmora.so signs with a wine private key")


def failure_table(host):
    public_text, private_text = host.keygen()
    _, other_public = host.keygen()
    message = b"Keys and signatures leave the library only as text."
    signature = host.sign(private_text, message)[1]
    (d,) = decode(private_text, 1)
    x, y = decode(public_text, 2)
    r, s = decode(signature, 2)

    foreign = private_text[:5] + "*" + private_text[6:]
    for name, key in [
        ("empty", ""),
        ("23 characters", private_text[:23]),
        ("25 characters", private_text + "A"),
        ("no padding, 18 bytes", private_text[:22] + "AA"),
        ("one pad, 17 bytes", private_text[:22] + "A="),
        ("character outside the alphabet", foreign),
        ("d = n", encode(N)),
        ("d = 2^128 - 1", encode(2**128 - 1)),
        ("d = 0", encode(0)),
    ]:
        check(host.sign(key, message) == ["0", "untouched"], "sign rejects private key: " + name)

    e = digest_scalar(message)
    cancel = (-e * pow(d, -1, N)) % N  # u1 G + u2 Q = (e + r d) G / s = infinity
    changed_message = bytearray(message)
    changed_message[7] ^= 1
    flip = lambda text: text[:10] + ("B" if text[10] == "A" else "A") + text[11:]
    for name, key, m, sig in [
        ("public key 43 characters", public_text[:43], message, signature),
        ("public key 45 characters", public_text + "A", message, signature),
        ("signature 43 characters", public_text, message, signature[:43]),
        ("signature 45 characters", public_text, message, signature + "A"),
        ("public key without padding", public_text[:43] + "A", message, signature),
        ("signature without padding", public_text, message, signature[:43] + "A"),
        ("signature with two pads", public_text, message, signature[:42] + "=="),
        ("public key off the curve", encode(x, (y + 1) % P), message, signature),
        ("r = 0", public_text, message, encode(0, s)),
        ("r = n", public_text, message, encode(N, s)),
        ("s = 0", public_text, message, encode(r, 0)),
        ("s = n", public_text, message, encode(r, N)),
        ("u1 G + u2 Q at infinity", public_text, message, encode(cancel, 1)),
        ("message byte changed", public_text, bytes(changed_message), signature),
        ("message one byte shorter", public_text, message[:-1], signature),
        ("signature character changed", public_text, message, flip(signature)),
        ("public key character changed", flip(public_text), message, signature),
        ("signature under another key", other_public, message, signature),
    ]:
        check(host.verify(key, m, sig) == 0, "verify rejects: " + name)

    check(host.ask("K=") == ["0", "untouched"], "keygen with one buffer for both texts")
    check(host.ask("Z") == ["0"], "null pointers give 0")
    # The empty message may come as a null pointer.
    empty = host.sign(private_text, b"")
    check(empty[0] == "1" and host.verify(public_text, b"", empty[1]) == 1, "empty message")


def main():
    wine, dll_host, native_path = sys.argv[1:4]
    seed = int(os.environ.get("VELMORA_SEED", "0"), 0) or random.SystemRandom().randrange(1, 2**63)
    print("VELMORA_SEED=%d" % seed)
    rng = random.Random(seed)
    native = NativeLibrary(native_path)
    for way in ("name", "ordinal"):
        host = WineHost(wine, dll_host, way)
        round_trip(host, way)
        if way == "ordinal":
            interop(host, native, rng, 12)
            failure_table(host)
        host.close()
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""Independent check of velmora's signatures with python-ecdsa.

Usage: ecdsa_oracle.py IN OUT SEED

IN holds one line per signature the library made:
    PRIVATE_KEY PUBLIC_KEY MESSAGE_HEX SIGNATURE      ("-" for the empty message)
Each public key must be d*G for its private key d, and each signature must verify
here with e = SHA-1(message) read big-endian, reduced mod n: through the
low-level Public_key.verifies, and the way lib/velmora.h tells a host with a
standard tool to check, VerifyingKey.verify_digest given e as the 16-byte
digest; and the standard verify over the message with SHA-1 (which keeps only
the digest's leftmost 128 bits) must reject it, as the header warns.

OUT receives lines for the library to check:
    EXPECTED PUBLIC_KEY MESSAGE_HEX SIGNATURE
signatures made here with the library's keys and with keys of our own (EXPECTED
1), and signatures over only the leftmost 128 bits of the digest (EXPECTED 0).
The exit status is 0 when every line of IN passed.
"""

import base64
import hashlib
import random
import sys

from ecdsa import BadSignatureError, VerifyingKey, curves, ecdsa, ellipticcurve

from velmora_curve import CURVE, G, GX, GY, N

# The same curve for python-ecdsa's high-level keys, as a standard tool takes it.
NAMED_CURVE = curves.Curve(
    "velmora", CURVE, ellipticcurve.PointJacobi(CURVE, GX, GY, 1, N, generator=True), (1, 3, 9999, 1)
)


def decode_integers(text, count):
    raw = base64.b64decode(text, validate=True)
    assert len(raw) == 16 * count, text
    return [int.from_bytes(raw[16 * i : 16 * i + 16], "little") for i in range(count)]


def encode_integers(*values):
    return base64.b64encode(b"".join(v.to_bytes(16, "little") for v in values)).decode()


def digest_scalar(message):
    return int.from_bytes(hashlib.sha1(message).digest(), "big") % N


def digest_leftmost_128(message):
    return int.from_bytes(hashlib.sha1(message).digest()[:16], "big")


def main():
    source, target, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = random.Random(seed)
    failures = 0
    out = []
    for line in open(source):
        private_text, public_text, message_hex, signature_text = line.split()
        message = b"" if message_hex == "-" else bytes.fromhex(message_hex)
        (d,) = decode_integers(private_text, 1)
        x, y = decode_integers(public_text, 2)
        r, s = decode_integers(signature_text, 2)
        Q = d * G
        if not 1 <= d < N or (Q.x(), Q.y()) != (x, y):
            print("public key is not d*G:", private_text, public_text)
            failures += 1
            continue
        public = ecdsa.Public_key(G, ellipticcurve.Point(CURVE, x, y, N))
        if not public.verifies(digest_scalar(message), ecdsa.Signature(r, s)):
            print("library signature rejected:", line.strip())
            failures += 1
        verifying_key = VerifyingKey.from_public_point(ellipticcurve.Point(CURVE, x, y, N), NAMED_CURVE)
        raw_signature = r.to_bytes(16, "big") + s.to_bytes(16, "big")
        try:
            verifying_key.verify_digest(raw_signature, digest_scalar(message).to_bytes(16, "big"))
        except BadSignatureError:
            print("library signature rejected by verify_digest with e = digest mod n:", line.strip())
            failures += 1
        try:
            verifying_key.verify(raw_signature, message, hashfunc=hashlib.sha1)
            print("library signature accepted by the standard SHA-1 verify:", line.strip())
            failures += 1
        except BadSignatureError:
            pass

        # Our signatures, with the library's key and with a key of our own.
        own_d = rng.randrange(1, N)
        own_Q = own_d * G
        for key, key_text in ((d, public_text), (own_d, encode_integers(own_Q.x(), own_Q.y()))):
            signer = ecdsa.Private_key(ecdsa.Public_key(G, key * G), key)
            for expected, e in ((1, digest_scalar(message)), (0, digest_leftmost_128(message))):
                signature = signer.sign(e, rng.randrange(1, N))
                out.append(
                    "%d %s %s %s"
                    % (expected, key_text, message_hex, encode_integers(signature.r, signature.s))
                )
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""velmora's standard formats checked with python-ecdsa, both ways.

Usage: python_ecdsa_formats.py VELMORA   (the seed: VELMORA_SEED, else a fresh one)

velmora's exported public key loads in python-ecdsa as a key on the curve of
lib/velmora.h (typed in below) at the point of the velmora text, and velmora's
signatures, exported as DER, verify there with e (velmora digest) as the
digest. The other way: a key made by python-ecdsa, written as PEM with explicit
parameters (public key, SEC 1 and PKCS#8 private key), imports into velmora,
and python-ecdsa's DER signatures over e verify with velmora verify.
"""

import base64
import hashlib
import os
import random
import subprocess
import sys
import tempfile

from ecdsa import SigningKey, VerifyingKey, curves, ellipticcurve
from ecdsa.util import sigdecode_der, sigencode_der

from velmora_curve import A, B, CURVE as CURVE_FP, GX, GY, N, P

CURVE = curves.Curve(
    "velmora", CURVE_FP, ellipticcurve.PointJacobi(CURVE_FP, GX, GY, 1, N, generator=True), None
)


def run(velmora, *arguments, stdin=None):
    return subprocess.run(
        [velmora, *arguments], input=stdin, capture_output=True, check=True
    ).stdout


def text_of(path):
    """The base64 text on the last line of a velmora key or signature file."""
    with open(path) as f:
        return f.read().split()[-1]


def integers(text, count):
    raw = base64.b64decode(text, validate=True)
    return [int.from_bytes(raw[16 * i : 16 * i + 16], "little") for i in range(count)]


def e_of(message):
    return (int.from_bytes(hashlib.sha1(message).digest(), "big") % N).to_bytes(16, "big")


def main():
    velmora = sys.argv[1]
    seed = int(os.environ.get("VELMORA_SEED", "0"), 0) or random.SystemRandom().getrandbits(32)
    print(f"VELMORA_SEED={seed}")
    rng = random.Random(seed)
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAIL:", what)

    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)

        # velmora -> python-ecdsa
        run(velmora, "keygen", "alice", "--no-passphrase")
        pem = run(velmora, "export-public", "alice.pub")
        key = VerifyingKey.from_pem(pem.decode())
        generator = key.curve.generator
        check(
            (key.curve.curve.p(), key.curve.curve.a(), key.curve.curve.b())
            == (P, A, B),
            "the exported key's curve is not velmora's",
        )
        check(
            (generator.x(), generator.y(), key.curve.order) == (GX, GY, N),
            "the exported key's base point or order is not velmora's",
        )
        x, y = integers(text_of("alice.pub"), 2)
        check((key.pubkey.point.x(), key.pubkey.point.y()) == (x, y), "the point differs")
        check(
            VerifyingKey.from_der(run(velmora, "export-public", "--der", "alice.pub")) == key,
            "the DER form is another key",
        )
        for i in range(10):
            message = rng.randbytes(rng.randrange(200))
            with open(f"m{i}", "wb") as f:
                f.write(message)
            run(velmora, "sign", "alice.key", f"m{i}")
            signature = run(velmora, "export-signature", f"m{i}.sig")
            e = run(velmora, "digest", "--binary", f"m{i}")
            check(e == e_of(message), f"velmora digest of m{i} is not SHA-1 mod n")
            check(
                key.verify_digest(signature, e, sigdecode=sigdecode_der),
                f"python-ecdsa rejects velmora's signature of m{i}",
            )

        # python-ecdsa -> velmora
        entropy = lambda count: rng.randbytes(count)
        signing = SigningKey.generate(curve=CURVE, entropy=entropy)
        verifying = signing.get_verifying_key()
        with open("bob.pem", "wb") as f:
            f.write(verifying.to_pem(curve_parameters_encoding="explicit"))
        for form in ("ssleay", "pkcs8"):
            with open(f"bob-{form}.pem", "wb") as f:
                f.write(signing.to_pem(format=form, curve_parameters_encoding="explicit"))
            run(velmora, "import-private", f"bob-{form}.pem", f"bob-{form}", "--no-passphrase")
            (d,) = integers(text_of(f"bob-{form}.key"), 1)
            check(d == signing.privkey.secret_multiplier, f"import-private ({form}): another d")
        imported = run(velmora, "import-public", "bob.pem")
        with open("bob-pkcs8.pub", "rb") as f:
            check(imported == f.read(), "import-public and import-private give other public keys")
        for i in range(10):
            message = rng.randbytes(rng.randrange(200))
            with open(f"b{i}", "wb") as f:
                f.write(message)
            der = signing.sign_digest(e_of(message), sigencode=sigencode_der, entropy=entropy)
            with open(f"b{i}.der", "wb") as f:
                f.write(der)
            run(velmora, "import-signature", f"b{i}.der", "-o", f"b{i}.sig")
            verdict = subprocess.run(
                [velmora, "verify", "bob-pkcs8.pub", f"b{i}"], capture_output=True
            )
            check(verdict.stdout == b"valid\n", f"velmora rejects python-ecdsa's signature of b{i}")

    print("failures:", len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

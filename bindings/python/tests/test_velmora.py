"""The velmora package against libvelmora, python-ecdsa and the velmora command line.

The environment names what the tests run against: VELMORA_LIBRARY (the library),
VELMORA_CLI (the velmora program, for the key ids) and VELMORA_HEADER (velmora.h,
for the curve; by default the one in this tree).
"""

import base64
import hashlib
import os
import pathlib
import re
import subprocess
import sys
import threading

import pytest

import velmora

HEADER = pathlib.Path(
    os.environ.get("VELMORA_HEADER", pathlib.Path(__file__).resolve().parents[3] / "lib" / "velmora.h")
)


def curve_constant(name):
    match = re.search(r'#define VELMORA_CURVE_%s "([0-9a-f]{32})"' % name, HEADER.read_text())
    assert match, "no VELMORA_CURVE_%s in %s" % (name, HEADER)
    return int(match.group(1), 16)


N = curve_constant("N")


def integers_text(*values):
    return base64.b64encode(b"".join(v.to_bytes(16, "little") for v in values)).decode()


def text_integers(text):
    raw = base64.b64decode(text, validate=True)
    return [int.from_bytes(raw[i : i + 16], "little") for i in range(0, len(raw), 16)]


def digest_scalar(message):
    """e as the library computes it: the whole SHA-1 digest, big-endian, mod n."""
    return int.from_bytes(hashlib.sha1(message).digest(), "big") % N


def changed(text, position):
    """`text` with the character at `position` replaced by another base64 character."""
    replacement = "B" if text[position] == "A" else "A"
    return text[:position] + replacement + text[position + 1 :]


MESSAGES = [
    b"",
    b"\x00",
    b"Pay Bob 10 coins.",
    b"\x00\xff text after a NUL and a high byte",
    bytes(range(256)) * 4,
    b"\xa5" * (1 << 20),
]


def test_key_pair_texts():
    first, second = velmora.generate_key_pair(), velmora.generate_key_pair()
    for keys in (first, second):
        assert len(keys.public_key) == 44 and keys.public_key.endswith("=")
        assert len(keys.private_key) == 24 and keys.private_key.endswith("==")
        x, y = text_integers(keys.public_key)
        (d,) = text_integers(keys.private_key)
        assert 1 <= d < N
        assert keys.private_key not in repr(keys)
    assert first.public_key != second.public_key and first.private_key != second.private_key


@pytest.mark.parametrize("message", MESSAGES, ids=lambda m: "%d bytes" % len(m))
def test_sign_and_verify(message):
    keys, other = velmora.generate_key_pair(), velmora.generate_key_pair()
    signature = velmora.sign(keys.private_key, message)
    assert len(signature) == 44 and signature.endswith("=")
    assert velmora.verify(keys.public_key, message, signature) is True
    assert velmora.verify(keys.public_key, bytearray(message), signature) is True
    assert velmora.verify(keys.public_key, memoryview(message), signature) is True
    assert velmora.verify(other.public_key, message, signature) is False
    assert velmora.verify(keys.public_key, message + b"\x00", signature) is False
    if message:
        assert velmora.verify(keys.public_key, message[:-1], signature) is False
        flipped = bytes([message[0] ^ 1]) + message[1:]
        assert velmora.verify(keys.public_key, flipped, signature) is False
    # Well-formed but changed texts: r's first character, s's first character.
    assert velmora.verify(keys.public_key, message, changed(signature, 0)) is False
    assert velmora.verify(keys.public_key, message, changed(signature, 22)) is False
    # A public key off the curve is well-formed text: False, not an error.
    assert velmora.verify(changed(keys.public_key, 0), message, signature) is False


def test_signing_twice_gives_two_valid_signatures():
    keys = velmora.generate_key_pair()
    first = velmora.sign(keys.private_key, b"twice")
    second = velmora.sign(keys.private_key, b"twice")
    assert first != second
    assert velmora.verify(keys.public_key, b"twice", first)
    assert velmora.verify(keys.public_key, b"twice", second)


def test_key_id_matches_the_command_line(tmp_path):
    cli = os.environ.get("VELMORA_CLI")
    if not cli:
        pytest.skip("VELMORA_CLI does not name the velmora program")
    subprocess.run([cli, "keygen", str(tmp_path / "alice"), "--no-passphrase"], check=True)
    first_line, public_key = (tmp_path / "alice.pub").read_text().split("\n")[:2]
    assert first_line == "velmora public key " + velmora.key_id(public_key)
    # A signature made here carries the same id when the command line checks it.
    (tmp_path / "order.txt").write_bytes(b"Pay Bob 10 coins.\n")
    keys = velmora.generate_key_pair()
    (tmp_path / "bob.pub").write_text(keys.public_key + "\n")
    (tmp_path / "order.txt.sig").write_text(velmora.sign(keys.private_key, b"Pay Bob 10 coins.\n") + "\n")
    verdict = subprocess.run(
        [cli, "verify", str(tmp_path / "bob.pub"), str(tmp_path / "order.txt")], capture_output=True, text=True
    )
    assert (verdict.returncode, verdict.stdout) == (0, "valid\n")


def test_key_id_of_a_known_key():
    # The command line's id of this key, and SHA-1's first 8 bytes of the text.
    public_key = "LlVrI1zEyM/kagJQ0Ba7Xp6xpAbJRMEa1dcXHdBMwg8="
    assert velmora.key_id(public_key) == "E6AF395AC71C1785"
    assert velmora.key_id(public_key) == hashlib.sha1(public_key.encode()).hexdigest()[:16].upper()


def python_ecdsa_curve():
    ecdsa = pytest.importorskip("ecdsa")
    from ecdsa import curves, ellipticcurve

    curve = ellipticcurve.CurveFp(curve_constant("P"), curve_constant("A"), curve_constant("B"), 1)
    generator = ellipticcurve.PointJacobi(
        curve, curve_constant("GX"), curve_constant("GY"), 1, N, generator=True
    )
    return ecdsa, curve, curves.Curve("velmora", curve, generator, (1, 3, 9999, 1))


def test_python_ecdsa_checks_the_package_and_the_package_checks_python_ecdsa(rng):
    ecdsa, curve, velmora_curve = python_ecdsa_curve()
    from ecdsa import ellipticcurve

    for _ in range(20):
        message = rng.randbytes(rng.randrange(0, 200))
        e = digest_scalar(message).to_bytes(16, "big")

        # The package's key and signature, checked by python-ecdsa.
        keys = velmora.generate_key_pair()
        (d,) = text_integers(keys.private_key)
        x, y = text_integers(keys.public_key)
        assert velmora_curve.generator * d == ellipticcurve.Point(curve, x, y, N)
        verifying_key = ecdsa.VerifyingKey.from_public_point(ellipticcurve.Point(curve, x, y, N), velmora_curve)
        r, s = text_integers(velmora.sign(keys.private_key, message))
        assert verifying_key.verify_digest(r.to_bytes(16, "big") + s.to_bytes(16, "big"), e)

        # python-ecdsa's key and signature, checked by the package; and the
        # package signing with python-ecdsa's key.
        own = ecdsa.SigningKey.from_secret_exponent(rng.randrange(1, N), velmora_curve)
        point = own.get_verifying_key().pubkey.point
        public_key = integers_text(point.x(), point.y())
        raw = own.sign_digest(e, k=rng.randrange(1, N))
        signature = integers_text(int.from_bytes(raw[:16], "big"), int.from_bytes(raw[16:], "big"))
        assert velmora.verify(public_key, message, signature)
        assert not velmora.verify(public_key, message + b"!", signature)
        r, s = text_integers(velmora.sign(integers_text(own.privkey.secret_multiplier), message))
        assert own.get_verifying_key().verify_digest(r.to_bytes(16, "big") + s.to_bytes(16, "big"), e)


def test_private_key_values_at_the_ends_of_the_range():
    ecdsa, curve, velmora_curve = python_ecdsa_curve()
    for d in (1, N - 1):
        signature = velmora.sign(integers_text(d), b"edge")
        point = velmora_curve.generator * d
        assert velmora.verify(integers_text(point.x(), point.y()), b"edge", signature)
    for d in (0, N, N + 1, (1 << 128) - 1):
        with pytest.raises(ValueError, match=r"outside 1\.\.n-1"):
            velmora.sign(integers_text(d), b"edge")


# Well-formed texts, each spoilt one way below.
KEYS = velmora.KeyPair("LlVrI1zEyM/kagJQ0Ba7Xp6xpAbJRMEa1dcXHdBMwg8=", integers_text(1))
SIGNATURE = "/jKw0H0IKiWB7i/cotfI5QCPosW3JNplH88qEkOQO/w="

MALFORMED = [
    # (what, text, the reason's words)
    ("private key", "", "has 0 characters; it must have 24"),
    ("private key", KEYS.private_key[:-1], "has 23 characters; it must have 24"),
    ("private key", KEYS.private_key + "=", "has 25 characters; it must have 24"),
    ("private key", "!" + KEYS.private_key[1:], "is not base64: '!' at position 0"),
    ("private key", KEYS.private_key[:10] + "=" + KEYS.private_key[11:], "is not base64: '=' at position 10"),
    ("private key", KEYS.private_key[:22] + "AA", "is not base64: it must end with '=='"),
    ("private key", "\u00e9" + KEYS.private_key[1:], "is not base64: '\u00e9' at position 0"),
    ("private key", KEYS.private_key[:5] + " " + KEYS.private_key[6:], "is not base64: ' ' at position 5"),
    ("public key", KEYS.public_key[:-1], "has 43 characters; it must have 44"),
    ("public key", KEYS.public_key + "A", "has 45 characters; it must have 44"),
    ("public key", KEYS.public_key[:20] + "-" + KEYS.public_key[21:], "is not base64: '-' at position 20"),
    ("public key", KEYS.public_key[:43] + "A", "is not base64: it must end with '='"),
    ("public key", "\x00" + KEYS.public_key[1:], "is not base64: '\\x00' at position 0"),
    ("signature", SIGNATURE[:-2], "has 42 characters; it must have 44"),
    ("signature", SIGNATURE[:42] + "==", "is not base64: '=' at position 42"),
    ("signature", SIGNATURE[:30] + "\u0100" + SIGNATURE[31:], "is not base64: '\u0100' at position 30"),
]


@pytest.mark.parametrize("what, text, reason", MALFORMED)
def test_malformed_texts_raise_value_error_with_the_reason(what, text, reason):
    calls = {
        "private key": [lambda: velmora.sign(text, b"m")],
        "public key": [lambda: velmora.verify(text, b"m", SIGNATURE), lambda: velmora.key_id(text)],
        "signature": [lambda: velmora.verify(KEYS.public_key, b"m", text)],
    }[what]
    for call in calls:
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == "%s %s" % (what, reason)


def test_wrong_types_raise_type_error():
    with pytest.raises(TypeError, match="encode it first"):
        velmora.sign(KEYS.private_key, "a str")
    with pytest.raises(TypeError, match="private key must be a str, not bytes"):
        velmora.sign(KEYS.private_key.encode(), b"m")
    with pytest.raises(TypeError, match="signature must be a str, not NoneType"):
        velmora.verify(KEYS.public_key, b"m", None)


def test_calls_from_several_threads():
    keys = velmora.generate_key_pair()
    failures = []

    def work(index):
        message = b"thread %d" % index
        for _ in range(50):
            signature = velmora.sign(keys.private_key, message)
            if not velmora.verify(keys.public_key, message, signature):
                failures.append(index)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []


def run_without_library(code, library):
    environment = dict(os.environ, VELMORA_LIBRARY=library, PYTHONPATH=os.pathsep.join(sys.path))
    return subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True)


def test_a_missing_library_is_one_line_naming_where_it_was_looked_for():
    report = (
        "import velmora\n"
        "try:\n"
        "    velmora.generate_key_pair()\n"
        "except velmora.LibraryNotFoundError as error:\n"
        "    print(error)\n"
    )
    named = run_without_library(report, "/nonexistent/libvelmora.so.1")
    assert named.returncode == 0, named.stderr
    assert named.stdout.count("\n") == 1
    assert named.stdout.startswith(
        "cannot load the velmora library /nonexistent/libvelmora.so.1 named by VELMORA_LIBRARY ("
    )
    by_name = run_without_library("import velmora\nvelmora.LIBRARY_NAME = 'libvelmora-absent.so.1'\n" + report, "")
    assert by_name.returncode == 0, by_name.stderr
    assert by_name.stdout.count("\n") == 1
    assert by_name.stdout.startswith("cannot load the velmora library libvelmora-absent.so.1 (")
    assert by_name.stdout.endswith("; set VELMORA_LIBRARY to its path\n")

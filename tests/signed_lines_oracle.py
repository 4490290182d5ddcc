"""Independent check of what `velmora sign --lines` printed, with python-ecdsa.

Usage: signed_lines_oracle.py [--raw] PUBLIC_KEY_FILE ROWS SIGNED

Splits ROWS into lines by the documented rules (a line ends at LF, a CR before
it or at the very end of the input is part of the line end, the last line counts
without a line end, nothing follows a final line end), and refuses the lines
that are longer than 1048576 bytes or not UTF-8. SIGNED must then hold, for each
line in order, "SIGNATURE<TAB>LINE" (with --raw: "SIGNATURE") with a signature
that python-ecdsa accepts under the public key, and nothing for a refused line
(with --raw: an empty line). Prints "N signed, M refused"; the exit status is 0
when SIGNED is exactly that.
"""

import base64
import hashlib
import sys

from ecdsa import ecdsa, ellipticcurve

from velmora_curve import CURVE, G, N

LINE_LIMIT = 1048576


def integers(text, count):
    raw = base64.b64decode(text, validate=True)
    assert len(raw) == 16 * count, text
    return [int.from_bytes(raw[16 * i : 16 * i + 16], "little") for i in range(count)]


def split_lines(data):
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    return [line[:-1] if line.endswith(b"\r") else line for line in lines]


def refused(line):
    if len(line) > LINE_LIMIT:
        return True
    try:
        line.decode("utf-8")
    except UnicodeDecodeError:
        return True
    return False


def main():
    raw = sys.argv[1] == "--raw"
    key_file, rows_file, signed_file = sys.argv[2:] if raw else sys.argv[1:]
    key_text = open(key_file, "rb").read().split()[-1].decode()
    x, y = integers(key_text, 2)
    public = ecdsa.Public_key(G, ellipticcurve.Point(CURVE, x, y, N))
    expected_lines = split_lines(open(rows_file, "rb").read())
    printed = open(signed_file, "rb").read()
    if printed and not printed.endswith(b"\n"):
        print("the output does not end with a line end")
        return 1
    printed = printed.split(b"\n")[:-1] if printed else []
    signed = 0
    at = 0
    for number, line in enumerate(expected_lines, 1):
        if refused(line):
            if raw:
                if at >= len(printed) or printed[at] != b"":
                    print("line %d: refused, but no empty line in its place" % number)
                    return 1
                at += 1
            continue
        if at >= len(printed):
            print("line %d: no signature printed" % number)
            return 1
        out = printed[at]
        at += 1
        signature_text, tab, message = out[:44], out[44:45], out[45:]
        if raw:
            if len(out) != 44:
                print("line %d: not a bare signature: %r" % (number, out[:80]))
                return 1
        elif tab != b"\t" or message != line:
            print("line %d: printed %r, not the signature, a tab and the line" % (number, out[:80]))
            return 1
        r, s = integers(signature_text.decode(), 2)
        e = int.from_bytes(hashlib.sha1(line).digest(), "big") % N
        if not public.verifies(e, ecdsa.Signature(r, s)):
            print("line %d: signature rejected" % number)
            return 1
        signed += 1
    if at != len(printed):
        print("%d lines printed beyond the input's" % (len(printed) - at))
        return 1
    print("%d signed, %d refused" % (signed, len(expected_lines) - signed))
    return 0


if __name__ == "__main__":
    sys.exit(main())

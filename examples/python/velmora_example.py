#!/usr/bin/env python3
"""Make a key pair, sign a message and verify it with the velmora package.

Usage: velmora_example.py [LIBRARY]

LIBRARY is the path of libvelmora.so.1 (velmora.dll on Windows); without it the
package looks where it always does (VELMORA_LIBRARY, then the installed library
by name). The package is the installed one if there is one, else the one in
bindings/python beside this folder, as in the source tree and the Windows archive.
"""
import os
import sys

try:
    import velmora
except ImportError:
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, os.pardir, os.pardir, "bindings", "python"))
    import velmora


def main():
    if len(sys.argv) > 1:
        os.environ[velmora.LIBRARY_VARIABLE] = sys.argv[1]
    try:
        keys = velmora.generate_key_pair()
    except velmora.LibraryNotFoundError as error:
        hint = "" if len(sys.argv) > 1 else " or give it here, e.g. velmora_example.py /usr/local/lib/libvelmora.so.1"
        sys.stderr.write("velmora_example.py: %s%s\n" % (error, hint))
        return 2
    print("public key:", keys.public_key, "(key id %s)" % velmora.key_id(keys.public_key))

    message = b"Pay Bob 10 coins."
    signature = velmora.sign(keys.private_key, message)
    print("signature: ", signature)

    valid = velmora.verify(keys.public_key, message, signature)
    forged_valid = velmora.verify(keys.public_key, b"Pay Bob 99 coins.", signature)
    print("signature of the message:", "valid" if valid else "invalid")
    print("same signature, changed message:", "valid" if forged_valid else "invalid")
    return 0 if valid and not forged_valid else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Make a key pair, sign a message and verify it with libvelmora through ctypes.

Usage: velmora_example.py [LIBRARY]

LIBRARY is the path of libvelmora.so.1 (velmora.dll on Windows); without it the
system's loader looks for the installed library by name.
"""
import ctypes
import sys

PRIVATE_KEY_BUFFER = 25  # 24 characters and the NUL
PUBLIC_KEY_BUFFER = 45  # 44 characters and the NUL
SIGNATURE_BUFFER = 45  # 44 characters and the NUL


def load_velmora(path):
    name = path or ("velmora.dll" if sys.platform == "win32" else "libvelmora.so.1")
    # 32-bit Windows exports use __stdcall; everywhere else the C convention.
    loader = ctypes.WinDLL if sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4 else ctypes.CDLL
    try:
        library = loader(name)
    except OSError as error:
        hint = "" if path else "; give its path, e.g. velmora_example.py /usr/local/lib/libvelmora.so.1"
        sys.stderr.write("velmora_example.py: cannot load %s (%s)%s\n" % (name, error, hint))
        sys.exit(2)
    text, data, length = ctypes.c_char_p, ctypes.c_void_p, ctypes.c_uint32
    library.ECDSA_Keygen.argtypes = [text, text]
    library.ECDSA_Sign.argtypes = [text, data, length, text]
    library.ECDSA_Verify.argtypes = [text, data, length, text]
    for function in (library.ECDSA_Keygen, library.ECDSA_Sign, library.ECDSA_Verify):
        function.restype = ctypes.c_int32
    return library


def main():
    velmora = load_velmora(sys.argv[1] if len(sys.argv) > 1 else None)

    public_key = ctypes.create_string_buffer(PUBLIC_KEY_BUFFER)
    private_key = ctypes.create_string_buffer(PRIVATE_KEY_BUFFER)
    if velmora.ECDSA_Keygen(public_key, private_key) != 1:
        sys.exit("ECDSA_Keygen failed")
    print("public key:", public_key.value.decode())

    message = b"Pay Bob 10 coins."
    signature = ctypes.create_string_buffer(SIGNATURE_BUFFER)
    signed = velmora.ECDSA_Sign(private_key, message, len(message), signature)
    # The private key lives only in this buffer: clear it once it is no longer needed.
    ctypes.memset(private_key, 0, PRIVATE_KEY_BUFFER)
    if signed != 1:
        sys.exit("ECDSA_Sign failed")
    print("signature: ", signature.value.decode())

    valid = velmora.ECDSA_Verify(public_key, message, len(message), signature)
    forged = b"Pay Bob 99 coins."
    forged_valid = velmora.ECDSA_Verify(public_key, forged, len(forged), signature)
    print("signature of the message:", "valid" if valid == 1 else "invalid")
    print("same signature, changed message:", "valid" if forged_valid == 1 else "invalid")
    return 0 if valid == 1 and forged_valid == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

"""ECDSA signatures over velmora's 128-bit curve, through libvelmora.

A thin layer over the library's three functions: every key, signature and
check comes from libvelmora itself. Keys and signatures are the library's
base64 texts (24 characters for a private key, 44 for a public key or a
signature); messages are bytes.

    >>> import velmora
    >>> keys = velmora.generate_key_pair()
    >>> signature = velmora.sign(keys.private_key, b"Pay Bob 10 coins.")
    >>> velmora.verify(keys.public_key, b"Pay Bob 10 coins.", signature)
    True

The library is found at its first use: the file that the environment variable
VELMORA_LIBRARY names, else the library that CMake installed beside this
package, else the installed library by its name (libvelmora.so.1, velmora.dll
on Windows) through the system's loader.
"""

from __future__ import annotations

import ctypes
import hashlib
import os
import sys
import threading
from dataclasses import dataclass, field
from typing import Optional, Union

__version__ = "1.1.0"

__all__ = [
    "KeyPair",
    "LibraryNotFoundError",
    "generate_key_pair",
    "key_id",
    "sign",
    "verify",
    "PRIVATE_KEY_LENGTH",
    "PUBLIC_KEY_LENGTH",
    "SIGNATURE_LENGTH",
]

PRIVATE_KEY_LENGTH = 24
PUBLIC_KEY_LENGTH = 44
SIGNATURE_LENGTH = 44
MESSAGE_LIMIT = 0xFFFFFFFF  # the library takes the length as 32 bits

LIBRARY_VARIABLE = "VELMORA_LIBRARY"
LIBRARY_NAME = "velmora.dll" if sys.platform == "win32" else "libvelmora.so.1"

BytesLike = Union[bytes, bytearray, memoryview]

_BASE64_ALPHABET = frozenset("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")


class LibraryNotFoundError(OSError):
    """libvelmora could not be loaded; the message says where it was looked for."""


@dataclass(frozen=True)
class KeyPair:
    """A key pair as the library writes it. The private key stays out of repr()."""

    public_key: str
    private_key: str = field(repr=False)


_library: Optional[ctypes.CDLL] = None
_library_lock = threading.Lock()


def _installed_library() -> Optional[str]:
    """The library CMake installed together with this package, if it did."""
    try:
        from ._installed import LIBRARY  # written by CMake's install
    except ImportError:
        return None
    return os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY))


def _open(name: str) -> ctypes.CDLL:
    # 32-bit Windows exports are __stdcall; everywhere else the C convention.
    if sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4:
        library = ctypes.WinDLL(name)  # type: ignore[attr-defined]
    else:
        library = ctypes.CDLL(name)
    text, length = ctypes.c_char_p, ctypes.c_uint32
    library.ECDSA_Keygen.argtypes = [text, text]
    library.ECDSA_Sign.argtypes = [text, text, length, text]
    library.ECDSA_Verify.argtypes = [text, text, length, text]
    for function in (library.ECDSA_Keygen, library.ECDSA_Sign, library.ECDSA_Verify):
        function.restype = ctypes.c_int32
    return library


def _one_line(error: BaseException) -> str:
    return " ".join(str(error).split())


def _load() -> ctypes.CDLL:
    global _library
    with _library_lock:
        if _library is not None:
            return _library
        named = os.environ.get(LIBRARY_VARIABLE)
        if named:
            try:
                _library = _open(named)
            except OSError as error:
                raise LibraryNotFoundError(
                    "cannot load the velmora library %s named by %s (%s)"
                    % (named, LIBRARY_VARIABLE, _one_line(error))
                ) from None
            return _library
        installed = _installed_library()
        if installed is not None and os.path.exists(installed):
            name = installed
        else:
            name = LIBRARY_NAME
        try:
            _library = _open(name)
        except OSError as error:
            raise LibraryNotFoundError(
                "cannot load the velmora library %s (%s); set %s to its path"
                % (name, _one_line(error), LIBRARY_VARIABLE)
            ) from None
        return _library


def _text(value: str, what: str, length: int, padding: int) -> bytes:
    """The ASCII bytes of a key or signature text, or ValueError saying what is wrong."""
    if not isinstance(value, str):
        raise TypeError("%s must be a str, not %s" % (what, type(value).__name__))
    if len(value) != length:
        raise ValueError(
            "%s has %d characters; it must have %d" % (what, len(value), length)
        )
    for position, character in enumerate(value[: length - padding]):
        if character not in _BASE64_ALPHABET:
            raise ValueError(
                "%s is not base64: %r at position %d" % (what, character, position)
            )
    if value[length - padding :] != "=" * padding:
        raise ValueError("%s is not base64: it must end with %r" % (what, "=" * padding))
    return value.encode("ascii")


def _message(message: BytesLike) -> bytes:
    if isinstance(message, str):
        raise TypeError("message must be bytes, not str: encode it first")
    data = bytes(message)
    if len(data) > MESSAGE_LIMIT:
        raise ValueError("message has %d bytes; the library takes at most %d" % (len(data), MESSAGE_LIMIT))
    return data


def generate_key_pair() -> KeyPair:
    """Makes a fresh key pair from the library's random pool.

    Python's strings cannot be wiped: keep a private key no longer than needed,
    and store it as `velmora keygen` does, readable by its owner only.
    """
    library = _load()
    public = ctypes.create_string_buffer(PUBLIC_KEY_LENGTH + 1)
    private = ctypes.create_string_buffer(PRIVATE_KEY_LENGTH + 1)
    try:
        if library.ECDSA_Keygen(public, private) != 1:
            raise RuntimeError("ECDSA_Keygen failed")
        return KeyPair(public.value.decode("ascii"), private.value.decode("ascii"))
    finally:
        ctypes.memset(private, 0, len(private))


def sign(private_key: str, message: BytesLike) -> str:
    """Signs `message` with the 24-character `private_key`; returns the 44-character signature.

    Signing one message twice gives two different signatures, both valid.
    Raises ValueError when the key is not a private key text (the message says
    why), or when its value is outside 1..n-1, which the library alone can tell.
    """
    key = _text(private_key, "private key", PRIVATE_KEY_LENGTH, 2)
    data = _message(message)
    library = _load()
    signature = ctypes.create_string_buffer(SIGNATURE_LENGTH + 1)
    if library.ECDSA_Sign(key, data, len(data), signature) != 1:
        raise ValueError("private key is not a key: its value is outside 1..n-1")
    return signature.value.decode("ascii")


def verify(public_key: str, message: BytesLike, signature: str) -> bool:
    """True when `signature` is a valid signature of `message` under `public_key`.

    A well-formed signature that does not check (another key, another message, a
    changed text, a key not on the curve) gives False. Raises ValueError when
    either text is malformed (wrong length, not base64), saying which and why.
    """
    key = _text(public_key, "public key", PUBLIC_KEY_LENGTH, 1)
    text = _text(signature, "signature", SIGNATURE_LENGTH, 1)
    data = _message(message)
    return _load().ECDSA_Verify(key, data, len(data), text) == 1


def key_id(public_key: str) -> str:
    """The key id the velmora command line shows: the first 8 bytes of SHA-1 of the
    44-character public key text, as 16 upper-case hex digits.

    Raises ValueError when `public_key` is not a public key text.
    """
    text = _text(public_key, "public key", PUBLIC_KEY_LENGTH, 1)
    return hashlib.sha1(text).digest()[:8].hex().upper()

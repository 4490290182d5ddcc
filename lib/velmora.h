/* velmora: ECDSA over a 128-bit prime curve, with SHA-1 message digests.
 *
 * Keys and signatures cross this interface only as NUL-terminated base64 text of
 * fixed length: a private key is 24 characters, a public key and a signature 44
 * each. Every call returns 1 for success (for ECDSA_Verify: the signature is
 * valid) and 0 otherwise. Calls from several threads are serialised inside the
 * library: one call runs at a time, and a process may fork while another of its
 * threads is inside a call. The calls are not async-signal-safe: a signal handler
 * that calls one while its own thread is inside a call deadlocks. A null pointer
 * (other than `message` with messageLength 0) makes a call return 0 without
 * touching anything.
 *
 * A call reads the caller's memory (the texts, the message, whose SHA-1 digest
 * it computes) before it takes the library's lock, and writes the caller's
 * buffers after it has wiped its secrets and released the lock; ECDSA_Keygen
 * first zeroes both of its buffers. So a host that turns an access violation
 * into an error (structured or vectored exception handling on Windows, as
 * Python's ctypes does) may call again after a bad pointer, from any thread:
 * the fault came while no lock was held and no key was decoded in the
 * library's memory. On Linux, leaving a call by siglongjmp from a SIGSEGV
 * handler is not supported, though by the same order no key is decoded in the
 * library's memory when a fault in the caller's memory comes. */
#ifndef VELMORA_H
#define VELMORA_H

#include <stdint.h>

/* The release this header belongs to, as CMake's package, velmora.pc and the
 * DLL's version resource give it. The major number changes only when the three
 * functions or their texts change incompatibly (the soname libvelmora.so.1). */
#define VELMORA_VERSION_MAJOR 1
#define VELMORA_VERSION_MINOR 1
#define VELMORA_VERSION_PATCH 0
#define VELMORA_VERSION_STRING "1.1.0"

/* The calling convention of the exports: on 32-bit Windows the called function
 * removes its arguments (__stdcall); elsewhere the platform's default. */
#if defined(_WIN32) && !defined(_WIN64)
#define VELMORA_CALL __stdcall
#else
#define VELMORA_CALL
#endif

#if defined(_WIN32)
#if defined(VELMORA_BUILDING_LIBRARY)
#define VELMORA_EXPORT __declspec(dllexport)
#else
#define VELMORA_EXPORT __declspec(dllimport)
#endif
#else
#define VELMORA_EXPORT __attribute__((visibility("default")))
#endif

#define VELMORA_PRIVATE_KEY_BUFFER 25 /* 24 characters and the NUL */
#define VELMORA_PUBLIC_KEY_BUFFER 45  /* 44 characters and the NUL */
#define VELMORA_SIGNATURE_BUFFER 45   /* 44 characters and the NUL */

/* The curve y^2 = x^3 + a*x + b over GF(p), with base point G = (gx, gy) of prime
 * order n: for hosts that check keys and signatures with another ECDSA tool. Each
 * value is 32 lower-case hex digits, most significant first (inside key and
 * signature texts the same integers are little-endian).
 *
 * The digest rule differs from standard ECDSA's: e is the whole 160-bit SHA-1
 * digest of the message, read big-endian and reduced mod n, where a standard
 * verifier keeps only the digest's leftmost 128 bits, and so rejects every
 * signature made here. To verify with a standard tool, compute
 * e = SHA-1(message) mod n yourself and pass e, as 16 big-endian bytes, as the
 * "digest" (python-ecdsa: VerifyingKey.verify_digest). The velmora program
 * writes all three pieces for OpenSSL:
 *   velmora export-public alice.pub >alice.pem
 *   velmora export-signature order.txt.sig >order.der
 *   velmora digest --binary order.txt >order.e
 *   openssl pkeyutl -verify -pubin -inkey alice.pem -in order.e -sigfile order.der */
#define VELMORA_CURVE_P "ffffffffffffffff0000000000000017"
#define VELMORA_CURVE_A "ffffffffffffffff0000000000000014"
#define VELMORA_CURVE_B "64dce90633842dfe1122203ddc8cd375"
#define VELMORA_CURVE_N "ffffffffffffffff3c348eabddc0ec4d"
#define VELMORA_CURVE_GX "35bc487850a099c25c76188f87626b1b"
#define VELMORA_CURVE_GY "0ba27eed68667d545a0e12b65807ba4e"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a fresh key pair. publicKeyText needs 45 bytes and receives 44 characters
 * and a NUL; privateKeyText needs 25 bytes and receives 24 characters and a NUL.
 * Returns 1 once both are written; 0, writing nothing, if the two pointers are
 * equal or either is null. */
VELMORA_EXPORT int32_t VELMORA_CALL ECDSA_Keygen(char* publicKeyText, char* privateKeyText);

/* Signs the messageLength bytes at message (not read when messageLength is 0, and
 * then may be null) with the 24-character privateKeyText. signatureText needs 45
 * bytes and receives 44 characters and a NUL, on success only. Returns 1 when the
 * signature is written; 0 when the key text is malformed or its value is not in
 * 1..n-1, or on a null pointer. */
VELMORA_EXPORT int32_t VELMORA_CALL ECDSA_Sign(const char* privateKeyText, const void* message,
                                               uint32_t messageLength, char* signatureText);

/* Checks the 44-character signatureText over the messageLength bytes at message
 * (not read when messageLength is 0, and then may be null) against the
 * 44-character publicKeyText. Returns 1 when the signature is valid; 0 for every
 * other outcome, malformed texts, a key not on the curve and null pointers
 * included. Writes to none of its arguments. */
VELMORA_EXPORT int32_t VELMORA_CALL ECDSA_Verify(const char* publicKeyText, const void* message,
                                                 uint32_t messageLength, const char* signatureText);

#ifdef __cplusplus
}
#endif

#endif /* VELMORA_H */

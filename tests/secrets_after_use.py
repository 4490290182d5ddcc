"""What a protected key leaves in velmora's memory once it is opened.

Usage: secrets_after_use.py VELMORA

velmora sign opens alice's protected key, then waits on standard input for
the message. While it waits, this test reads all of its writable memory
(/proc/PID/mem) and looks for what must be gone by then: the passphrase, the
key PBKDF2 derived from it, and the private scalar in binary, either byte
order (the decrypted PKCS#8 key holds it so). Only the key's base64 text,
which the library is about to be given, may still be there. The message is
then sent, and the signature must verify.
"""

import base64
import hashlib
import os
import subprocess
import sys
import tempfile
import time

PASSPHRASE = b"velmora passphrase 7f3e9a51c2d84b06 that must not linger"
READ_SYSCALLS = {"0", "3"}  # read on x86-64, on i386


def skipped(reason):
    print("skipped: " + reason)
    return 0


def der_of(pem):
    body = b"".join(line for line in pem.splitlines() if not line.startswith(b"-----"))
    return base64.b64decode(body)


def pbkdf2_parameters(der):
    """Salt and iterations of velmora's EncryptedPrivateKeyInfo, by their fixed place."""
    at = der.index(bytes.fromhex("06092a864886f70d01050c")) + 11  # PBKDF2's OID
    at += 2  # the parameters' SEQUENCE
    assert der[at] == 0x04
    salt = der[at + 2 : at + 2 + der[at + 1]]
    at += 2 + der[at + 1]
    assert der[at] == 0x02
    iterations = int.from_bytes(der[at + 2 : at + 2 + der[at + 1]], "big")
    return salt, iterations


def waiting_on_standard_input(pid):
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return False
    return len(fields) > 1 and fields[0] in READ_SYSCALLS and int(fields[1], 16) == 0


# Larger mappings are a sanitizer's shadow, terabytes reserved and never
# velmora's own data.
LARGEST_REGION = 1 << 30
CHUNK = 1 << 24
OVERLAP = 64


def writable_memory(pid):
    """The process's writable memory in chunks, each overlapping the one before
    by OVERLAP bytes so that no secret is split between two."""
    with open("/proc/%d/maps" % pid) as maps, open("/proc/%d/mem" % pid, "rb", 0) as mem:
        for line in maps:
            fields = line.split()
            start, end = (int(x, 16) for x in fields[0].split("-"))
            if "w" not in fields[1] or (len(fields) > 5 and fields[5] in ("[vvar]", "[vsyscall]")):
                continue
            if end - start > LARGEST_REGION:
                continue
            for at in range(start, end, CHUNK):
                try:
                    mem.seek(max(start, at - OVERLAP))
                    yield mem.read(min(end, at + CHUNK) - max(start, at - OVERLAP))
                except OSError:
                    pass


def main():
    velmora = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "pw"), "wb") as f:
            f.write(PASSPHRASE + b"\n")
        subprocess.run([velmora, "keygen", "alice", "--passphrase-file", "pw"], cwd=folder, check=True)
        # The scalar, from a plain copy of the key.
        subprocess.run(["cp", "alice.key", "plain.key"], cwd=folder, check=True)
        subprocess.run([velmora, "passphrase", "plain.key", "--passphrase-file", "pw",
                        "--no-passphrase"], cwd=folder, check=True)
        with open(os.path.join(folder, "plain.key"), "rb") as f:
            little = base64.b64decode(f.read().split()[-1])
        with open(os.path.join(folder, "alice.key"), "rb") as f:
            salt, iterations = pbkdf2_parameters(der_of(f.read()))
        derived = hashlib.pbkdf2_hmac("sha256", PASSPHRASE, salt, iterations, 32)
        secrets = {
            "the passphrase": PASSPHRASE,
            "the key derived from it": derived,
            "the private scalar, big-endian": little[::-1],
            "the private scalar, little-endian": little,
        }

        signer = subprocess.Popen([velmora, "sign", "alice.key", "-", "-o", "order.sig",
                                   "--passphrase-file", "pw"], cwd=folder, stdin=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 120
            while not waiting_on_standard_input(signer.pid):
                if signer.poll() is not None or time.monotonic() > deadline:
                    print("FAIL: velmora sign never waited for its message")
                    return 1
                time.sleep(0.05)
            found = set()
            read = 0
            try:
                for chunk in writable_memory(signer.pid):
                    read += len(chunk)
                    found.update(name for name, value in secrets.items() if value in chunk)
            except PermissionError as error:
                return skipped("this user may not read velmora's memory (%s)" % error)
            if read == 0:
                return skipped("velmora's memory could not be read")
            for name in secrets:
                print(("FAIL  " if name in found else "ok    ") + name + " is gone")
            print("read %d bytes of velmora's memory" % read)
            signer.stdin.write(b"Pay Bob 10 coins.\n")
            signer.stdin.close()
            status = signer.wait(timeout=120)
        finally:
            if signer.poll() is None:
                signer.kill()
        with open(os.path.join(folder, "order.txt"), "wb") as f:
            f.write(b"Pay Bob 10 coins.\n")
        verdict = subprocess.run([velmora, "verify", "alice.pub", "order.sig", "order.txt"],
                                 cwd=folder, capture_output=True)
        if status != 0 or verdict.stdout != b"valid\n":
            print("FAIL: the signature made meanwhile does not verify")
            return 1
        return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

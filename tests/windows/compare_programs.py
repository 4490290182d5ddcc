"""The Windows programs under wine print exactly what the Linux builds print.

Usage: compare_programs.py WINE WINDOWS_BIN NATIVE_BIN TESTDATA

Each Windows program runs twice, its standard output once a pipe and once a
file; both must give the bytes and the exit status of the Linux build.
- rc4vectors: 893805 bytes;
- both checkers on the NIST files, with a missing file and with an empty one;
- velmora.exe: `curve`, and key files, signature files, signatures and verdicts
  that cross between the two builds, a message from standard input with CR LF
  and Ctrl-Z bytes included; keygen does not replace a key file without --force;
  a signature checked against another key is named the same way; lines signed
  with --lines (CR LF, an empty line, UTF-8, a last line without its end) from a
  file and from standard input under wine check on Linux, and lines signed on
  Linux, one changed, get the same verdicts, as text and as JSON, and the same
  key id under wine; a key protected by a passphrase on either side opens on the
  other, and a wrong passphrase is told the same way.
"""

import os
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def run_native(program, arguments=(), cwd=None, stdin=b""):
    done = subprocess.run([program, *arguments], cwd=cwd, input=stdin, capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def run_wine(wine, program, arguments=(), cwd=None, stdin=b"", to_file=False):
    if not to_file:
        done = subprocess.run(
            [wine, program, *arguments], cwd=cwd, input=stdin, capture_output=True, timeout=300
        )
        return done.returncode, done.stdout, done.stderr
    with tempfile.TemporaryFile() as out:
        done = subprocess.run(
            [wine, program, *arguments], cwd=cwd, input=stdin, stdout=out,
            stderr=subprocess.PIPE, timeout=300,
        )
        out.seek(0)
        return done.returncode, out.read(), done.stderr


def same_run(wine, windows, native, name, arguments=(), cwd=None, stdin=b"", size=None):
    """Native and Windows runs of one program agree, through a pipe and to a file."""
    status, output, error = run_native(native, arguments, cwd, stdin)
    if size is not None:
        check(len(output) == size, "%s: Linux build prints %d bytes" % (name, len(output)))
    for to_file in (False, True):
        way = "to a file" if to_file else "through a pipe"
        w_status, w_output, w_error = run_wine(wine, windows, arguments, cwd, stdin, to_file)
        check(w_output == output,
              "%s %s: %d bytes, the Linux build's %d, %s" % (
                  name, way, len(w_output), len(output), "equal" if w_output == output else "different"))
        check(w_status == status, "%s %s: exit status %d (Linux %d)" % (name, way, w_status, status))
        # Diagnostics end lines the platform's way.
        check(w_error.replace(b"\r\n", b"\n") == error,
              "%s %s: standard error %r (Linux %r)" % (name, way, w_error, error))
    return status, output


def main():
    wine, windows_bin, native_bin, testdata = sys.argv[1:5]
    exe = lambda name: os.path.join(windows_bin, name + ".exe")
    elf = lambda name: os.path.join(native_bin, name)

    status, _ = same_run(wine, exe("rc4vectors"), elf("rc4vectors"), "rc4vectors", size=893805)
    check(status == 0, "rc4vectors exits 0")

    nist = os.path.join(testdata, "nist")
    for checker in ("sha1check_long", "sha1check_short"):
        status, output = same_run(wine, exe(checker), elf(checker), checker, cwd=nist)
        check(status == 0 and output.endswith(b"All hashes are valid.\r\n"), checker + " on the NIST file")
        with tempfile.TemporaryDirectory() as empty_folder:
            status, output = same_run(wine, exe(checker), elf(checker), checker + " without its file",
                                      cwd=empty_folder)
            check(status == 2 and output.startswith(b"Cannot read SHA1"), checker + ": missing file")
            file_name = "SHA1LongMsg.txt" if checker.endswith("long") else "SHA1ShortMsg.txt"
            open(os.path.join(empty_folder, file_name), "wb").close()
            status, output = same_run(wine, exe(checker), elf(checker), checker + " on an empty file",
                                      cwd=empty_folder)
            check(status == 2 and output == b"", checker + ": an empty file exits 2 and prints nothing")

    velmora_exe, velmora_elf = exe("velmora"), elf("velmora")
    same_run(wine, velmora_exe, velmora_elf, "velmora curve", ["curve"])
    with tempfile.TemporaryDirectory() as folder:
        message = b"line one\r\nline two\x1a after Ctrl-Z\n\x00\xff"
        with open(os.path.join(folder, "message.bin"), "wb") as f:
            f.write(message)
        status, _, _ = run_wine(wine, velmora_exe, ["keygen", "wine.key", "--no-passphrase"], cwd=folder)
        check(status == 0, "velmora.exe keygen")
        with open(os.path.join(folder, "wine.key"), "rb") as f:
            private_bytes = f.read()
        with open(os.path.join(folder, "wine.pub"), "rb") as f:
            public_lines = f.read().split(b"\n")
        private_lines = private_bytes.split(b"\n")
        check(len(private_lines) == 3 and private_lines[0] == b"velmora private key " + public_lines[0][-16:]
              and len(private_lines[1]) == 24 and private_lines[2] == b"",
              "wine.key holds its first line with the key id, 24 characters and LF")
        status, _, _ = run_wine(wine, velmora_exe, ["keygen", "wine", "--no-passphrase"], cwd=folder)
        with open(os.path.join(folder, "wine.key"), "rb") as f:
            check(status == 2 and f.read() == private_bytes, "keygen leaves an existing key without --force")
        status, _, _ = run_wine(wine, velmora_exe, ["keygen", "wine", "--no-passphrase", "--force"], cwd=folder)
        with open(os.path.join(folder, "wine.key"), "rb") as f:
            check(status == 0 and f.read() != private_bytes, "keygen --force replaces the key")
        check(run_native(velmora_elf, ["keygen", "linux", "--no-passphrase"], cwd=folder)[0] == 0, "velmora keygen")

        # Signed under wine from standard input, verified on Linux, and the other way round.
        status, signature, _ = run_wine(wine, velmora_exe, ["sign", "wine.key", "-"], cwd=folder, stdin=message)
        check(status == 0 and signature.startswith(b"velmora signature "),
              "velmora.exe signs standard input")
        status, verdict, _ = run_native(velmora_elf, ["verify", "wine.pub", signature.split()[-1].decode(),
                                                      "message.bin"], cwd=folder)
        check(status == 0 and verdict == b"valid\n", "Linux verifies what wine signed from standard input")
        # FILE.sig: written under wine, found on Linux.
        status, _, _ = run_wine(wine, velmora_exe, ["sign", "wine.key", "message.bin"], cwd=folder)
        check(status == 0 and os.path.exists(os.path.join(folder, "message.bin.sig")),
              "velmora.exe writes message.bin.sig")
        status, verdict, _ = run_native(velmora_elf, ["verify", "wine.pub", "message.bin"], cwd=folder)
        check(status == 0 and verdict == b"valid\n", "Linux verifies message.bin.sig made under wine")
        same_run(wine, velmora_exe, velmora_elf, "velmora verify under another key",
                 ["verify", "linux.pub", "message.bin"], cwd=folder)
        status, signature, _ = run_native(velmora_elf, ["sign", "linux.key", "message.bin", "-o", "-"], cwd=folder)
        for source in ("file", "stdin"):
            arguments = ["verify", "linux.pub", signature.split()[-1].decode()]
            arguments.append("message.bin" if source == "file" else "-")
            status, verdict, _ = run_wine(wine, velmora_exe, arguments,
                                          cwd=folder, stdin=message if source == "stdin" else b"")
            check(status == 0 and verdict == b"valid\n", "wine verifies a Linux signature (message from %s)" % source)
        status, verdict, _ = run_wine(wine, velmora_exe, ["verify", "linux.pub", signature.split()[-1].decode(), "-"],
                                      cwd=folder, stdin=message[:-1])
        check(status == 1 and verdict == b"invalid\n", "wine rejects a shorter message")

        # Protected keys cross too: what one side protects, the other opens with the same
        # passphrase. (A file wine writes gets the umask's mode: the copy is made the
        # owner's alone, as a user would.)
        for name, passphrase in (("pw", b"correct horse\n"), ("bad", b"wrong\n")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(passphrase)
        status, _, _ = run_wine(wine, velmora_exe, ["keygen", "wine-protected", "--passphrase-file", "pw"],
                                cwd=folder)
        check(status == 0, "velmora.exe keygen protects a key")
        os.chmod(os.path.join(folder, "wine-protected.key"), 0o600)
        with open(os.path.join(folder, "wine-protected.key"), "rb") as f:
            check(f.read().startswith(b"-----BEGIN ENCRYPTED PRIVATE KEY-----\n"),
                  "velmora.exe writes the key as PEM ENCRYPTED PRIVATE KEY")
        status, public, _ = run_native(velmora_elf, ["public", "wine-protected.key", "--passphrase-file", "pw"],
                                       cwd=folder)
        with open(os.path.join(folder, "wine-protected.pub"), "rb") as f:
            check(status == 0 and public == f.read(), "Linux opens the key velmora.exe protected")
        status, _, _ = run_native(velmora_elf, ["sign", "wine-protected.key", "message.bin", "-o", "wp.sig",
                                                "--passphrase-file", "pw"], cwd=folder)
        status, verdict, _ = run_wine(wine, velmora_exe, ["verify", "wine-protected.pub", "wp.sig", "message.bin"],
                                      cwd=folder)
        check(status == 0 and verdict == b"valid\n", "wine verifies what Linux signed with wine's protected key")
        check(run_native(velmora_elf, ["keygen", "linux-protected", "--passphrase-file", "pw"], cwd=folder)[0] == 0,
              "velmora keygen protects a key")
        status, _, _ = run_wine(wine, velmora_exe, ["sign", "linux-protected.key", "message.bin", "-o", "lp.sig",
                                                    "--passphrase-file", "pw"], cwd=folder)
        check(status == 0, "velmora.exe signs with the key Linux protected")
        status, verdict, _ = run_native(velmora_elf, ["verify", "linux-protected.pub", "lp.sig", "message.bin"],
                                        cwd=folder)
        check(status == 0 and verdict == b"valid\n", "Linux verifies what wine signed with Linux's protected key")
        same_run(wine, velmora_exe, velmora_elf, "velmora sign with a wrong passphrase",
                 ["sign", "linux-protected.key", "message.bin", "-o", "-", "--passphrase-file", "bad"], cwd=folder)
        same_run(wine, velmora_exe, velmora_elf, "velmora public of a protected key",
                 ["public", "linux-protected.key", "--passphrase-file", "pw"], cwd=folder)
    with tempfile.TemporaryDirectory() as folder:
        check(run_native(velmora_elf, ["keygen", "linux", "--no-passphrase"], cwd=folder)[0] == 0,
              "velmora keygen")
        check(run_wine(wine, velmora_exe, ["keygen", "wine", "--no-passphrase"], cwd=folder)[0] == 0,
              "velmora.exe keygen")
        rows = b"first\r\nsecond\n\n\xc3\xa9t\xc3\xa9\r\nno end"
        with open(os.path.join(folder, "rows.txt"), "wb") as f:
            f.write(rows)
        for source in ("file", "stdin"):
            arguments = ["sign", "wine.key", "--lines"] + (["rows.txt"] if source == "file" else [])
            status, signed, _ = run_wine(wine, velmora_exe, arguments, cwd=folder,
                                         stdin=rows if source == "stdin" else b"")
            check(status == 0 and signed.count(b"\n") == 5 and b"\r" not in signed,
                  "velmora.exe sign --lines from %s: five lines, LF ends" % source)
            status, verdicts, _ = run_native(velmora_elf, ["verify", "wine.pub", "--lines"], cwd=folder,
                                             stdin=signed)
            check(status == 0 and verdicts == b"valid\n" * 5,
                  "Linux verifies each line wine signed from %s" % source)
        status, signed, _ = run_native(velmora_elf, ["sign", "linux.key", "--lines", "rows.txt"], cwd=folder)
        with open(os.path.join(folder, "linux.signed"), "wb") as f:
            f.write(signed.replace(b"\tsecond\n", b"\tsecond!\n"))
        same_run(wine, velmora_exe, velmora_elf, "velmora verify --lines",
                 ["verify", "linux.pub", "--lines", "linux.signed"], cwd=folder)
        same_run(wine, velmora_exe, velmora_elf, "velmora verify --lines --json",
                 ["verify", "--json", "linux.pub", "--lines", "linux.signed"], cwd=folder)
        same_run(wine, velmora_exe, velmora_elf, "velmora id", ["id", "linux.pub"], cwd=folder)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

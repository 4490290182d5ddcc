"""velmora asks passphrases on its terminal, without echo.

Usage: passphrase_terminal.py VELMORA

Each case runs velmora with a pseudo-terminal as its controlling terminal and
its standard streams, answers its prompts, and checks what the terminal showed:
keygen asks twice and writes a protected key, the passphrase never shows; two
passphrases that differ write nothing; public asks once for a protected key; a
Ctrl-C while asking leaves the terminal echoing again; sign reads a message
from a pipe while the passphrase comes from the terminal.
"""

import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


class Session:
    """velmora on a fresh pseudo-terminal of its own."""

    def __init__(self, velmora, arguments, folder, stdin=None):
        self.master, slave = pty.openpty()
        self.slave_name = os.ttyname(slave)
        self.shown = b""
        self.process = subprocess.Popen(
            [velmora, *arguments], cwd=folder, stdin=stdin if stdin is not None else slave,
            stdout=slave, stderr=slave, start_new_session=True,
            # The pseudo-terminal becomes the new session's controlling terminal.
            preexec_fn=lambda: __import__("fcntl").ioctl(0 if stdin is None else 1,
                                                          termios.TIOCSCTTY, 0))
        os.close(slave)

    def wait_for(self, text, seconds=60):
        deadline = time.monotonic() + seconds
        while text not in self.shown:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                return False
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return False
            if not chunk:
                return False
            self.shown += chunk
        return True

    def type(self, text):
        os.write(self.master, text)

    def echoing(self):
        """Whether the terminal echoes what is typed, as velmora left it."""
        slave = os.open(self.slave_name, os.O_RDWR | os.O_NOCTTY)
        try:
            return bool(termios.tcgetattr(slave)[3] & termios.ECHO)
        finally:
            os.close(slave)

    def finish(self):
        status = self.process.wait(timeout=120)
        while select.select([self.master], [], [], 0.2)[0]:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                break
            if not chunk:
                break
            self.shown += chunk
        self.echoing_after = self.echoing()
        os.close(self.master)
        return status


def main():
    velmora = sys.argv[1]
    secret = b"tr0ub4dor & 3"
    with tempfile.TemporaryDirectory() as folder:
        # keygen: asked twice, not shown, a protected key written.
        session = Session(velmora, ["keygen", "carol"], folder)
        check(session.wait_for(b"New passphrase: "), "keygen asks for a passphrase")
        check(not session.echoing(), "the terminal does not echo while asked")
        session.type(secret + b"\n")
        check(session.wait_for(b"The same again: "), "keygen asks for it again")
        session.type(secret + b"\n")
        status = session.finish()
        check(status == 0, "keygen exits 0 (%d): %r" % (status, session.shown))
        check(secret not in session.shown, "the passphrase never shows")
        check(session.echoing_after, "the terminal echoes again afterwards")
        with open(os.path.join(folder, "carol.key"), "rb") as f:
            check(f.read().startswith(b"-----BEGIN ENCRYPTED PRIVATE KEY-----"), "carol.key is protected")

        # public: asked once, for the key by name.
        session = Session(velmora, ["public", "carol.key"], folder)
        check(session.wait_for(b"Passphrase for carol.key: "), "public asks for carol.key's passphrase")
        session.type(secret + b"\n")
        status = session.finish()
        with open(os.path.join(folder, "carol.pub"), "rb") as f:
            public = f.read()
        check(status == 0 and public.replace(b"\n", b"\r\n") in session.shown,
              "public prints carol.pub: %r" % session.shown)

        # sign: the message from a pipe, the passphrase from the terminal.
        with open(os.path.join(folder, "order.txt"), "wb") as f:
            f.write(b"Pay Bob 10 coins.\n")
        reader, writer = os.pipe()
        session = Session(velmora, ["sign", "carol.key", "-", "-o", "order.sig"], folder, stdin=reader)
        os.close(reader)
        check(session.wait_for(b"Passphrase for carol.key: "), "sign asks for the passphrase")
        session.type(secret + b"\n")
        os.write(writer, b"Pay Bob 10 coins.\n")
        os.close(writer)
        status = session.finish()
        verdict = subprocess.run([velmora, "verify", "carol.pub", "order.sig", "order.txt"], cwd=folder,
                                 capture_output=True, stdin=subprocess.DEVNULL)
        check(status == 0 and verdict.stdout == b"valid\n", "sign signs with the key from the terminal")

        # Two passphrases that differ: nothing written.
        session = Session(velmora, ["keygen", "dave"], folder)
        session.wait_for(b"New passphrase: ")
        session.type(b"one\n")
        session.wait_for(b"The same again: ")
        session.type(b"another\n")
        status = session.finish()
        check(status == 2 and b"the two passphrases differ; nothing was written" in session.shown,
              "differing passphrases are refused: %r" % session.shown)
        check(not os.path.exists(os.path.join(folder, "dave.key")) and
              not os.path.exists(os.path.join(folder, "dave.pub")), "and write nothing")

        # Ctrl-C while asked: the program ends, the terminal echoes again.
        session = Session(velmora, ["keygen", "erin"], folder)
        session.wait_for(b"New passphrase: ")
        session.type(b"half a pass")
        session.type(b"\x03")
        status = session.finish()
        check(status == -signal.SIGINT, "Ctrl-C ends keygen (%d)" % status)
        check(session.echoing_after, "and leaves the terminal echoing")
        check(not os.path.exists(os.path.join(folder, "erin.key")), "and writes nothing")

    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

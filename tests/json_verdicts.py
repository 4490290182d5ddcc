"""Reads `velmora verify --json` output on standard input, checks that each line
is one JSON object with exactly the documented fields, each of its documented
type, and prints each object's values in the documented order, one object a
line, as JSON: file line valid status signer checker error.
"""

import json
import re
import sys

FIELDS = ("file", "line", "valid", "status", "signer", "checker", "error")
KEY_ID = re.compile("[0-9A-F]{16}")


def main():
    # Strict UTF-8: output that is not is a failure here, as for any JSON reader.
    for text in sys.stdin.buffer.read().decode("utf-8").splitlines():
        verdict = json.loads(text)
        assert isinstance(verdict, dict) and set(verdict) == set(FIELDS), text
        assert isinstance(verdict["file"], str), text
        line = verdict["line"]
        assert line is None or (type(line) is int and line >= 1), text
        assert type(verdict["valid"]) is bool and verdict["status"] in (0, 1, 2), text
        assert verdict["valid"] == (verdict["status"] == 0), text
        for key in ("signer", "checker"):
            assert verdict[key] is None or KEY_ID.fullmatch(verdict[key]), text
        error = verdict["error"]
        assert error is None or (isinstance(error, str) and error), text
        # No verdict without its reason.
        assert verdict["status"] != 2 or error is not None, text
        print(" ".join(json.dumps(verdict[key]) for key in FIELDS))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""doc_commands.py against small made-up trees: it passes documents whose
commands run and whose references hold, and names the block or the line of
each fault.

Usage: doc_commands_cases.py CHECKER
"""
import os
import subprocess
import sys
import tempfile

# A tree that passes: a README and one file of docs/ with blocks that run, one
# that must not, links to a file and to headings, a source path and a routine
# name that the sources hold.
README = """# Demo

## Quick start

```sh
echo built > built.txt
export GREETING=hello
cd docs
```

<!-- not run: needs root -->
```sh
sudo false
```

```c
int main(void) { return 1; }
```

See [the guide](docs/guide.md#commands), [below](#quick-start) and [a site](https://example.org/x).
"""
GUIDE = """# Guide

## Commands

Each block starts at the root, and the exports of earlier blocks of this file hold:

```sh
test -f built.txt
test -f README.md
test -z "$GREETING"
test "$HOME" != "$REAL_HOME"
if true; then
  echo "one command over three lines"
fi
```

`lib/core.cpp` holds `ComputeThing` and `VELMORA_OPTION`.
"""
SOURCE = "// ComputeThing, under -DVELMORA_OPTION\n"
ARCHITECTURE = "# Architecture\n\n`docs/`, and `lib/` with `lib/core.cpp`.\n"

# Each fault: (its name, (file, old text, new text; no old text: a new file),
# a text the checker's report must hold).
FAULTS = [
    ("a failing command", ("docs/guide.md", "test -f README.md", "false"), "docs/guide.md:9"),
    ("a failing first part of a list", ("docs/guide.md", "test -f README.md", "false && true"),
     "docs/guide.md:9"),
    ("a failing command in a subshell", ("docs/guide.md", "test -f README.md", "(cd docs && false)"),
     "docs/guide.md:9"),
    ("a variable carried from another file", ("docs/guide.md", 'test -z "$GREETING"', 'test -n "$GREETING"'),
     "docs/guide.md:10"),
    ("a bash fence", ("README.md", "```c", "```bash"), "README.md:16: shell commands go in an sh fence"),
    ("sudo in a block that runs", ("README.md", "<!-- not run: needs root -->\n", ""),
     "README.md:12: a block that runs names sudo"),
    ("a marker with no fence below", ("README.md", "<!-- not run: needs root -->\n```sh\nsudo false\n```",
                                      "<!-- not run: needs root -->\n\ntext"), "README.md:11: a not-run marker"),
    ("a link to a missing file", ("README.md", "docs/guide.md#commands", "docs/gone.md"),
     "the link docs/gone.md leads nowhere"),
    ("a link to a missing heading", ("README.md", "(#quick-start)", "(#quick-finish)"),
     "the link #quick-finish names no heading of README.md"),
    ("a missing source path", ("docs/guide.md", "`lib/core.cpp`", "`lib/gone.cpp`"),
     "docs/guide.md:17: lib/gone.cpp is not in the sources"),
    ("a routine named nowhere", ("docs/guide.md", "`ComputeThing`", "`ComputeThingVar`"),
     "docs/guide.md:17: ComputeThingVar is named nowhere"),
    ("a folder the architecture does not name", ("lib/extra/more.cpp", None, SOURCE),
     "docs/architecture.md names no folder lib/extra/"),
    ("a macro named nowhere", ("docs/guide.md", "`VELMORA_OPTION`", "`VELMORA_OTHER`"),
     "docs/guide.md:17: VELMORA_OTHER is named nowhere"),
]


def make_tree(root, change=None):
    files = {"README.md": README, "docs/guide.md": GUIDE, "lib/core.cpp": SOURCE,
             "docs/architecture.md": ARCHITECTURE}
    if change:
        name, old, new = change
        if old is None:  # a new file
            files[name] = new
        else:
            assert old in files[name], old
            files[name] = files[name].replace(old, new, 1)
    for name, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(root, name), "w") as out:
            out.write(text)


def check(checker, work, change):
    tree = os.path.join(work, "source")
    make_tree(tree, change)
    environment = dict(os.environ, REAL_HOME=os.environ.get("HOME", ""))
    result = subprocess.run([sys.executable, checker, tree, os.path.join(work, "run")],
                            env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode, result.stdout


def main(argv):
    checker = argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        status, output = check(checker, os.path.join(work, "good"), None)
        if status != 0:
            print("FAIL: the checker refused the tree that holds:\n" + output)
            failures += 1
        for number, (name, change, report) in enumerate(FAULTS):
            status, output = check(checker, os.path.join(work, str(number)), change)
            if status == 0 or report not in output:
                print("FAIL %s: expected a failure saying %r, got status %d:\n%s" % (name, report, status, output))
                failures += 1
    if failures == 0:
        print("ok: the checker passes the sound tree and names each of %d faults" % len(FAULTS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

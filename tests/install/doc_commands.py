#!/usr/bin/env python3
"""The documentation as a user follows it: README.md and docs/*.md.

  doc_commands.py SOURCE WORK     the checks below, then every runnable shell block
                                  of the documents in a copy of SOURCE made in WORK
  doc_commands.py --check SOURCE  the checks only

Checks: every fence of shell commands is an `sh` fence; a block that must not run
has `<!-- not run: REASON -->` on the line above it, and one that runs names
neither sudo nor apt-get; every relative link leads to a file, and a heading
where it names one; every source path and every name of a routine, type or
macro written in code spans is in the sources; docs/architecture.md names every
folder of the sources (the top level's, and those in lib/, platform/ and tools/).

Running: the sources are copied without their build folders and .git. Each
document's runnable blocks run in order in one bash of its own, README.md first
(its first block is the quick start) and the files of docs/ after it in the
same copy, each with a HOME of its own. Every block starts at the copy's root;
each complete command's exit status must be 0.
"""
import os
import re
import shutil
import subprocess
import sys

SHELL_FENCES = {"bash", "shell", "console", "zsh", "shell-session", "shellsession"}
NOT_RUN = re.compile(r"^\s*<!-- not run: \S.* -->\s*$")
FENCE = re.compile(r"^(\s*)(`{3,}|~{3,})\s*([^\s`]*)(.*)$")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
CODE_SPAN = re.compile(r"`([^`]+)`")
# Folders of the sources: a code span starting with one of them names a file or folder there.
SOURCE_FOLDERS = (".ci", "bench", "bindings", "cmake", "docs", "examples", "fuzz", "lib",
                  "platform", "primitives", "testdata", "tests", "tools")
SOURCE_PATH = re.compile(r"^(?:%s)/[\w./+-]*$" % "|".join(re.escape(f) for f in SOURCE_FOLDERS))
CAMEL_CASE = re.compile(r"^_?[A-Za-z]\w*[a-z]\w*$")
MACRO = re.compile(r"^_?[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+$")
FORBIDDEN = re.compile(r"(?:^|[\s;&|(])(sudo|apt-get)\b")


class Block:
    def __init__(self, document, line, runs):
        self.document, self.line, self.runs, self.lines = document, line, runs, []


def documents(source):
    names = ["README.md"]
    docs = os.path.join(source, "docs")
    if os.path.isdir(docs):
        names += sorted("docs/" + n for n in os.listdir(docs) if n.endswith(".md"))
    return names


def parse(source, name, errors):
    """The document's shell blocks, and its prose lines (code blocks removed) with their numbers."""
    lines = open(os.path.join(source, name), encoding="utf-8").read().split("\n")
    blocks, prose = [], []
    fence = None  # (indent, marker, block or None) while inside a fence
    for number, line in enumerate(lines, 1):
        if fence:
            indent, marker, block = fence
            if line.strip().startswith(marker[0] * len(marker)) and not line.strip().strip(marker[0]):
                fence = None
            elif block is not None:
                block.lines.append(line[len(indent):] if line.startswith(indent) else line.lstrip())
            continue
        match = FENCE.match(line)
        if not match:
            prose.append((number, line))
            if NOT_RUN.match(line) and not (number < len(lines) and
                                           FENCE.match(lines[number]) and
                                           FENCE.match(lines[number]).group(3) == "sh"):
                errors.append("%s:%d: a not-run marker with no sh fence right below it" % (name, number))
            continue
        indent, marker, language = match.group(1), match.group(2), match.group(3).lower()
        block = None
        if language in SHELL_FENCES:
            errors.append("%s:%d: shell commands go in an sh fence, not %s" % (name, number, language))
        elif language == "sh":
            runs = not (number > 1 and NOT_RUN.match(lines[number - 2]))
            block = Block(name, number, runs)
            blocks.append(block)
        fence = (indent, marker, block)
    if fence:
        errors.append("%s: a fence is never closed" % name)
    for block in blocks:
        if block.runs:
            for offset, text in enumerate(block.lines, 1):
                found = FORBIDDEN.search(text)
                if found:
                    errors.append("%s:%d: a block that runs names %s; mark it not run" %
                                  (name, block.line + offset, found.group(1)))
    return blocks, prose


def anchors(source, name, cache={}):
    """The anchors GitHub gives the document's headings."""
    if name not in cache:
        seen, result = {}, set()
        _, prose = parse(source, name, [])
        for _, line in prose:
            heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not heading:
                continue
            slug = re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            result.add(slug if count == 0 else "%s-%d" % (slug, count))
        cache[name] = result
    return cache[name]


def source_words(source):
    """Every identifier in the sources, the documents themselves left out."""
    words = set()
    skip_files = {"README.md", "CHANGELOG.md", "SECURITY.md"}
    for folder, subfolders, files in os.walk(source):
        relative = os.path.relpath(folder, source)
        if relative == ".":
            subfolders[:] = [d for d in subfolders if not skipped_entry(source, d) and d != "docs"]
        for file in files:
            if relative == "." and file in skip_files:
                continue
            try:
                text = open(os.path.join(folder, file), encoding="utf-8").read()
            except (UnicodeDecodeError, OSError):
                continue
            words.update(re.findall(r"[A-Za-z_]\w*", text))
            words.update(re.findall(r"-D(\w+)", text))  # -D_WIN32_WINNT=0x0601
    return words


def check_references(source, name, prose, words, errors):
    folder = os.path.dirname(name)
    for number, line in prose:
        spans = CODE_SPAN.findall(line)
        for target in LINK.findall(CODE_SPAN.sub("", line)):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue
            path, _, anchor = target.partition("#")
            document = name
            if path:
                document = os.path.normpath(os.path.join(folder, path))
                if document.startswith("..") or not os.path.exists(os.path.join(source, document)):
                    errors.append("%s:%d: the link %s leads nowhere" % (name, number, target))
                    continue
            if anchor and document.endswith(".md") and anchor not in anchors(source, document):
                errors.append("%s:%d: the link %s names no heading of %s" % (name, number, target, document))
        for span in spans:
            span = span.strip()
            # Upper-case components are placeholders: fuzz/corpus/TARGET/.
            if name != "README.md" and SOURCE_PATH.match(span) and not re.search(r"/[A-Z]+/", span):
                if not os.path.exists(os.path.join(source, span.rstrip("/"))):
                    errors.append("%s:%d: %s is not in the sources" % (name, number, span))
            elif (CAMEL_CASE.match(span) and re.search(r".[A-Z]", span)) or MACRO.match(span):
                if span not in words:
                    errors.append("%s:%d: %s is named nowhere in the sources" % (name, number, span))


def source_folders(source):
    """The folders a reader of docs/architecture.md must find there: the top level's and
    those one down in lib/, platform/ and tools/. The files git knows say which, where the
    sources are a checkout; else what lies there, build folders left out."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "--cached", "--others", "--exclude-standard"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if listed.returncode == 0:
        files = listed.stdout.split("\n")
    else:
        files = [os.path.relpath(os.path.join(folder, name), source)
                 for folder, _, names in os.walk(source) for name in names]
    folders = set()
    for file in files:
        parts = file.split("/")
        if len(parts) < 2 or skipped_entry(source, parts[0]) or (parts[0].startswith(".") and parts[0] != ".ci"):
            continue
        folders.add(parts[0] + "/")
        if parts[0] in ("lib", "platform", "tools") and len(parts) > 2:
            folders.add("/".join(parts[:2]) + "/")
    return folders


def check_folders(source, errors):
    name = "docs/architecture.md"
    if not os.path.exists(os.path.join(source, name)):
        return
    named = set(CODE_SPAN.findall(open(os.path.join(source, name), encoding="utf-8").read()))
    for folder in sorted(source_folders(source)):
        # A folder is named by itself or by a folder inside it.
        if not any(span.startswith(folder) and span.endswith("/") for span in named):
            errors.append("%s names no folder %s" % (name, folder))


def skipped_entry(source, entry):
    """Build folders and .git stay out of the copy and of the search for names."""
    return (entry == ".git" or entry.startswith("build") or
            os.path.exists(os.path.join(source, entry, "CMakeCache.txt")))


def copy_sources(source, tree):
    if os.path.exists(tree):
        shutil.rmtree(tree)
    os.makedirs(tree)
    for entry in os.listdir(source):
        if skipped_entry(source, entry):
            continue
        origin = os.path.join(source, entry)
        if os.path.isdir(origin) and not os.path.islink(origin):
            shutil.copytree(origin, os.path.join(tree, entry), symlinks=True)
        else:
            shutil.copy2(origin, os.path.join(tree, entry), follow_symlinks=False)


def complete(text):
    """Whether bash reads TEXT as whole commands (no open quote, if, loop or continuation)."""
    if text.rstrip().endswith("\\"):
        return False
    return subprocess.run(["bash", "-n"], input=text, text=True,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def script(blocks):
    """The blocks as one bash script that stops at the first command whose status is not 0."""
    # A failing simple command trips the ERR trap; a list (a && b) whose status is
    # not 0 does not, so each complete command's status is checked after it.
    parts = ['velmora_failed() { echo "FAIL: $velmora_at: exit status $1" >&2; exit 1; }',
             "trap 'velmora_failed $?' ERR", "set -e"]
    for block in blocks:
        parts += ["", 'echo "== %s:%d"' % (block.document, block.line), 'cd "$VELMORA_DOC_ROOT"']
        pending, first = [], None
        for offset, line in enumerate(block.lines, 1):
            if not pending and (not line.strip() or line.lstrip().startswith("#")):
                continue
            pending.append(line)
            first = first or block.line + offset
            text = "\n".join(pending)
            if complete(text):
                parts += ["velmora_at='%s:%d'" % (block.document, first), text,
                          "velmora_status=$?; ((velmora_status == 0)) || velmora_failed $velmora_status"]
                pending, first = [], None
        if pending:
            parts += ["velmora_at='%s:%d'" % (block.document, first), "\n".join(pending)]
    return "\n".join(parts) + "\n"


def run(source, work, names, all_blocks):
    tree = os.path.join(work, "tree")
    copy_sources(source, tree)
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("PKG_CONFIG_PATH", "LD_LIBRARY_PATH", "CMAKE_PREFIX_PATH")}
    environment["VELMORA_DOC_ROOT"] = tree
    for name in names:
        blocks = [b for b in all_blocks[name] if b.runs]
        if not blocks:
            continue
        home = os.path.join(work, "home", name.replace("/", "_"))
        os.makedirs(home, exist_ok=True)
        environment["HOME"] = home
        path = os.path.join(work, name.replace("/", "_") + ".sh")
        with open(path, "w") as out:
            out.write(script(blocks))
        sys.stdout.flush()
        status = subprocess.run(["bash", path], cwd=tree, env=environment,
                                stdin=subprocess.DEVNULL).returncode
        if status != 0:
            print("FAIL: a command of %s did not run as written (the script: %s)" % (name, path))
            return False
        print("ok: %s, %d blocks" % (name, len(blocks)))
    return True


def main(argv):
    check_only = argv[1:2] == ["--check"]
    if check_only:
        argv = argv[1:]
    if len(argv) != (2 if check_only else 3):
        sys.exit(__doc__)
    source = os.path.abspath(argv[1])
    errors, all_blocks = [], {}
    names = documents(source)
    words = source_words(source)
    for name in names:
        blocks, prose = parse(source, name, errors)
        all_blocks[name] = blocks
        check_references(source, name, prose, words, errors)
    check_folders(source, errors)
    for error in errors:
        print("FAIL: " + error)
    if errors:
        return 1
    if check_only:
        return 0
    return 0 if run(source, os.path.abspath(argv[2]), names, all_blocks) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

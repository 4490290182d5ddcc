"""The release archive's documents lead only to what the archive holds.

Usage: package_documents.py BINARY_DIR WORK_DIR

Packs the build with cpack into WORK_DIR and reads every Markdown file in the
archive: each relative link, outside code, must name a file or a folder of the
archive. README.md, which the archive ships, points at examples and documents;
they must ship beside it.
"""

import glob
import os
import posixpath
import re
import shutil
import subprocess
import sys
import zipfile

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
CODE_SPAN = re.compile(r"`[^`]+`")
FENCE = re.compile(r"^\s*(`{3,}|~{3,})")


def links(text):
    """The link targets of a Markdown text, outside fences and code spans."""
    fence = None
    for line in text.split("\n"):
        match = FENCE.match(line)
        if match and (fence is None or match.group(1).startswith(fence)):
            fence = match.group(1) if fence is None else None
            continue
        if fence is None:
            yield from LINK.findall(CODE_SPAN.sub("", line))


def main():
    binary, work = sys.argv[1:3]
    if os.path.exists(work):
        shutil.rmtree(work)
    done = subprocess.run(["cpack", "--config", os.path.join(binary, "CPackConfig.cmake"), "-B", work],
                          cwd=binary, capture_output=True, text=True)
    archives = glob.glob(os.path.join(work, "*.zip"))
    if done.returncode != 0 or len(archives) != 1:
        print(done.stdout[-4000:], done.stderr[-4000:])
        sys.exit("cpack wrote no archive")
    with zipfile.ZipFile(archives[0]) as archive:
        names = archive.namelist()
        top = names[0].split("/")[0]
        files = {n[len(top) + 1:] for n in names}
        folders = {posixpath.dirname(n) for n in files}
        folders |= {f[:i] for f in folders for i in range(len(f)) if f[i] == "/"}
        documents = sorted(n for n in files if n.endswith(".md"))
        failures = [] if "README.md" in files else ["the archive holds no README.md"]
        for document in documents:
            text = archive.read(top + "/" + document).decode("utf-8")
            for target in links(text):
                path = target.split("#")[0]
                if not path or re.match(r"^[a-z][a-z0-9+.-]*:", path):
                    continue
                resolved = posixpath.normpath(posixpath.join(posixpath.dirname(document), path)).rstrip("/")
                if resolved not in files and resolved not in folders:
                    failures.append("%s links to %s, which the archive lacks" % (document, target))
    for failure in failures:
        print("FAIL  " + failure)
    if not failures:
        print("ok    %d documents in %s, every link inside it" % (len(documents), os.path.basename(archives[0])))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

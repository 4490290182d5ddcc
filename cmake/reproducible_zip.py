"""Writes a ZIP archive of a folder that depends on the files' contents alone.

Usage: reproducible_zip.py ARCHIVE FOLDER TOP EPOCH

Archives FOLDER/TOP/** as TOP/..., entries in sorted order, each with the time
EPOCH (seconds, UTC), mode 0755 (a file anyone may execute) or 0644 (any other)
and no extra fields: a file system's access and change times, which archivers
such as libarchive record, never enter, and neither does the umask of whoever
built or packed the files.
"""

import os
import sys
import time
import zipfile


def main():
    archive, folder, top, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    stamp = time.gmtime(epoch)[:6]
    names = []
    for root, _, files in os.walk(os.path.join(folder, top)):
        names += [os.path.relpath(os.path.join(root, f), folder) for f in files]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as out:
        for name in sorted(names):
            path = os.path.join(folder, name)
            entry = zipfile.ZipInfo(name.replace(os.sep, "/"), stamp)
            entry.create_system = 3  # Unix: the high half of external_attr holds the mode
            mode = 0o100755 if os.stat(path).st_mode & 0o111 else 0o100644
            entry.external_attr = mode << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                out.writestr(entry, f.read())
    return 0


if __name__ == "__main__":
    sys.exit(main())

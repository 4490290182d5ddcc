#!/usr/bin/env bash
# The package as a user installs it: `pip install --no-build-isolation` from a
# copy of the tree (pip builds in the folder it is given) into a virtual
# environment that sees the system's setuptools and wheel, with no index, then
# used from elsewhere with VELMORA_LIBRARY naming the library.
# Usage: pip_install.sh PYTHON PACKAGE_DIR LIBRARY WORK
set -euo pipefail
python=$1 package=$2 library=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
cp -r "$package" "$work/source"
"$python" -m venv --system-site-packages --without-pip "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-build-isolation --no-index "$work/source"
cd "$work"
VELMORA_LIBRARY=$library "$work/venv/bin/python" - "$work/venv" <<'PYTHON'
import os, sys
import velmora
venv = os.path.realpath(sys.argv[1])
where = os.path.realpath(velmora.__file__)
assert where.startswith(venv + os.sep), "velmora imported from %s, not the environment" % where
assert os.path.exists(os.path.join(os.path.dirname(where), "py.typed")), "py.typed is not installed"
keys = velmora.generate_key_pair()
signature = velmora.sign(keys.private_key, b"installed with pip")
assert velmora.verify(keys.public_key, b"installed with pip", signature)
assert not velmora.verify(keys.public_key, b"installed with pip!", signature)
print("velmora %s installed with pip: key %s signs and verifies" % (velmora.__version__, velmora.key_id(keys.public_key)))
PYTHON

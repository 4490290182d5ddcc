#!/usr/bin/env bash
# The main job: runs every deliverable on real input. Called by the `demo` target
# with VELMORA_BIN pointing at the built programs and $1 at the source tree.
set -euo pipefail
source_dir=$1
bin=${VELMORA_BIN:?}
echo "velmora demo: nothing to show yet"

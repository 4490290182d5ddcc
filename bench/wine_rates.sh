#!/usr/bin/env bash
# Key pairs, signatures and verifications per second: the native library, then
# the i686 and x86_64 DLLs under wine, one after the other in one run.
# Information only; needs the release, win32 and win64 builds (velmora_rate in
# each bin/ folder). A build that is missing, or a 32-bit DLL on a kernel that
# runs no 32-bit code, is named and left out.
#
# Usage: bench/wine_rates.sh [SOURCE_DIR]
set -euo pipefail
source_dir=${1:-$(dirname "$0")/..}
source_dir=$(cd "$source_dir" && pwd)
rates=$(mktemp)
trap 'rm -f "$rates"' EXIT

native=$source_dir/build/bin/velmora_rate
[[ -x $native ]] || { echo "no $native: build the release preset first" >&2; exit 1; }
printf '%-8s %10s %10s %10s\n' build keygen/s sign/s verify/s
"$native" linux | tee "$rates"

for width in 32 64; do
  folder=$source_dir/build-win$width
  program=$folder/bin/velmora_rate.exe
  # The loader of the DLL's width, as the tests call it: the `wine` script
  # picks the 32-bit loader whenever wine32 is installed.
  if ((width == 32)); then loader=/usr/lib/wine/wine; else loader=/usr/lib/wine/wine64; fi
  server=/usr/lib/wine/wineserver$width
  if [[ ! -e $program ]]; then
    echo "win$width: left out, no $program (build the win$width preset)"
    continue
  fi
  if [[ ! -x $loader || ! -x $server ]]; then
    echo "win$width: left out, wine has no $loader or $server"
    continue
  fi
  if ! grep -q "programs run under wine" "$folder/wine-probe.txt" 2>/dev/null; then
    echo "win$width: left out, $(cat "$folder/wine-probe.txt" 2>/dev/null || echo "no wine probe")"
    continue
  fi
  export WINEPREFIX=$folder/wine-prefix WINEARCH=win$width WINEDEBUG=-all
  export WINEDLLOVERRIDES=mscoree,mshtml= WINELOADER=$loader
  # A running server and a booted prefix, so no round pays for wine's start.
  mkdir -p "$WINEPREFIX"
  "$server" -p </dev/null >/dev/null 2>&1 || true
  "$loader" wineboot </dev/null >/dev/null 2>&1
  # Started in the prefix's C: drive: in a folder of the Unix tree (Z:) wine
  # looks for the volume serial keygen samples on the raw device, which is
  # slow and, without the rights to read it, warns on every call.
  (cd "$WINEPREFIX/drive_c" && "$loader" "$program" win$width) | tr -d '\r' | tee -a "$rates"
  "$server" -k || true
done
awk 'NR == 1 { k = $2; s = $3; v = $4 }
     NR > 1 { printf "%s: %.2f of the native keygen rate, %.2f of its sign rate, %.2f of its verify rate\n",
              $1, $2 / k, $3 / s, $4 / v }' "$rates"

#!/usr/bin/env bash
# Sign and verify per second: the native library, then the i686 and x86_64 DLLs
# under wine, one after the other in one run. Information only; needs the
# release, win32 and win64 builds (velmora_rate in each bin/ folder).
#
# Usage: bench/wine_rates.sh [SOURCE_DIR]
set -euo pipefail
source_dir=${1:-$(dirname "$0")/..}
source_dir=$(cd "$source_dir" && pwd)

printf '%-8s %10s %10s\n' build sign/s verify/s
"$source_dir/build/bin/velmora_rate" linux | tee /tmp/velmora_rates.$$
for width in 32 64; do
  folder=$source_dir/build-win$width
  server=/usr/lib/wine/wineserver$width
  export WINEPREFIX=$folder/wine-prefix WINEARCH=win$width WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  # A running server and a booted prefix, so no round pays for wine's start.
  mkdir -p "$WINEPREFIX"
  "$server" -p </dev/null >/dev/null 2>&1 || true
  wine wineboot </dev/null >/dev/null 2>&1
  wine "$folder/bin/velmora_rate.exe" win$width | tr -d '\r' | tee -a /tmp/velmora_rates.$$
  "$server" -k || true
done
awk 'NR == 1 { s = $2; v = $3 }
     NR > 1 { printf "%s: %.2f of the native sign rate, %.2f of its verify rate\n", $1, $2 / s, $3 / v }' \
    /tmp/velmora_rates.$$
rm -f /tmp/velmora_rates.$$

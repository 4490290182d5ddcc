#!/usr/bin/env bash
# readme_ci.sh against small made-up trees: it must pass a README that names
# every package, and name each package the README leaves out, wherever .ci/run
# installs it (the array, or any position on an install_missing line).
# Usage: readme_ci_cases.sh CHECKER
set -euo pipefail
checker=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

# A tree whose README's section of what the commands need names `cmake`,
# `wine32:i386`, `libc6-dbg:i386` and `extra`, and whose .ci/run installs $1 on
# one line with the others.
make_tree() {
  rm -rf "$dir/tree"
  mkdir -p "$dir/tree/.ci"
  printf '%s\n' '# Demo' '' '## Quick start' '' 'run the tests' '' '### What the commands need' '' \
    '- all: `cmake`, `wine32:i386`,' '  `libc6-dbg:i386`, `extra`' '' '## Other' '' '`not-a-listed-package`' \
    >"$dir/tree/README.md"
  printf '%s\n' 'packages=(cmake' '          )' 'install_missing "${packages[@]}"' \
    "  install_missing wine32:i386 $1 # comment" 'run the tests' >"$dir/tree/.ci/run"
}

expect() {  # expect pass|fail [missing package] -- the case's name
  local want=$1 package=$2 name=$3 output status=0
  output=$(bash "$checker" "$dir/tree" 2>&1) || status=$?
  if [[ $want == pass ]] && ((status != 0)); then
    echo "FAIL $name: the checker refused it: $output"
    failures=$((failures + 1))
  elif [[ $want == fail ]] && { ((status == 0)) || [[ $output != *" $package"* ]]; }; then
    echo "FAIL $name: the checker did not name $package (status $status): $output"
    failures=$((failures + 1))
  fi
}

make_tree libc6-dbg:i386
expect pass "" "every package named"
make_tree "extra unnamed-package"
expect fail unnamed-package "the third package on an install_missing line left out"
make_tree "unnamed-package extra"
expect fail unnamed-package "the second package on an install_missing line left out"
make_tree extra
sed -i 's/^ *)$/          unnamed-array-package)/' "$dir/tree/.ci/run"
expect fail unnamed-array-package "a package of the array left out"
make_tree extra
sed -i '/^ *)$/d; s/^packages=(cmake$/packages=(cmake)/' "$dir/tree/.ci/run"
expect pass "" "the array on one line"
make_tree "extra not-a-listed-package"
expect fail not-a-listed-package "a package named only outside the section"
make_tree extra
mkdir -p "$dir/tree/docs"
mv "$dir/tree/README.md" "$dir/tree/docs/building.md"
printf '%s\n' '# Demo' '' 'See docs/building.md.' >"$dir/tree/README.md"
expect pass "" "the test command and its packages in docs/"
make_tree extra
sed -i 's/^run the tests$/run some tests/' "$dir/tree/README.md"
expect fail "run the tests" "the test command in no document"

((failures == 0)) && echo "ok: the checker passes the complete trees and names every package left out"
exit $((failures != 0))

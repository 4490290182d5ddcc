#!/usr/bin/env bash
# The README's quick start and .ci/run tell the same story: the test command
# word for word (the last line of .ci/run), and every package .ci/run installs
# named in the README's table of what the commands need.
# Usage: readme_ci.sh SOURCE
set -euo pipefail
readme=$1/README.md
ci=$1/.ci/run

command=$(tail -n 1 "$ci")
grep -qxF -- "$command" "$readme" || {
  echo "FAIL: the README does not give .ci/run's test command: $command"
  exit 1
}

table=$(sed -n '/^| Command | Packages |$/,/^$/p' "$readme")
[[ -n $table ]] || { echo "FAIL: no table of packages in the README"; exit 1; }
missing=()
# Every word of the packages array (on one line or several), and every package named on an
# install_missing line, up to the first word that is not a package name (an
# expansion such as "${packages[@]}", a comment, ||).
for package in $(awk '/^packages=\(/ { array = 1; sub(/^packages=\(/, "") }
                     array { if (sub(/\).*/, "")) array = 0; print }' "$ci") \
  $(awk '$1 == "install_missing" {
           for (i = 2; i <= NF && $i ~ /^[a-z0-9][a-z0-9:+.-]*$/; ++i) print $i
         }' "$ci"); do
  grep -qF "\`$package\`" <<<"$table" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "FAIL: .ci/run installs what the README's table does not name: ${missing[*]}"
  exit 1
fi

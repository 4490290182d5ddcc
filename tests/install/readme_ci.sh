#!/usr/bin/env bash
# The documentation and .ci/run tell the same story: the test command word for
# word (the last line of .ci/run) in one document, README.md or one of docs/,
# and every package .ci/run installs named in that document's section "What the
# commands need".
# Usage: readme_ci.sh SOURCE
set -euo pipefail
ci=$1/.ci/run

command=$(tail -n 1 "$ci")
readme=
for document in "$1"/README.md "$1"/docs/*.md; do
  if [[ -f $document ]] && grep -qxF -- "$command" "$document"; then
    readme=$document
    break
  fi
done
[[ -n $readme ]] || {
  echo "FAIL: no document gives .ci/run's test command: $command"
  exit 1
}

# The section from its heading to the next heading.
table=$(awk '/^#+ / { inside = /^#+ What the commands need$/ } inside' "$readme")
[[ -n $table ]] || { echo "FAIL: no section \"What the commands need\" in ${readme#"$1"/}"; exit 1; }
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
  echo "FAIL: .ci/run installs what ${readme#"$1"/} does not name: ${missing[*]}"
  exit 1
fi

#!/bin/sh
# Runs tests/sign_system_calls.c under strace and fails on any system call
# between its two marks, naming them.
#
# Usage: tests/sign_system_calls_test.sh STRACE PROGRAM
set -eu
strace=$1
program=$2
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
if ! "$strace" -o /dev/null true 2>/dev/null; then
  echo "skipped: strace cannot trace a program here (ptrace refused)"
  exit 0
fi
"$strace" -f -qq -o "$trace" "$program"
grep -q 'write(-1, "begin"' "$trace" && grep -q 'write(-1, "end"' "$trace" ||
  { echo "the marks are missing from strace's record:"; cat "$trace"; exit 1; }
calls=$(awk '/write\(-1, "end"/ { on = 0 } on { print } /write\(-1, "begin"/ { on = 1 }' "$trace")
if [ -n "$calls" ]; then
  echo "system calls during 1,000 signatures:"
  echo "$calls" | head -n 20
  exit 1
fi
echo "no system call during 1,000 signatures"

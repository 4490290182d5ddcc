#!/usr/bin/env bash
# End-to-end test of the velmora program: keygen, sign, verify, curve, help texts,
# exit statuses and the one-line messages of usage errors.
# Usage: velmora_cli_test.sh PATH_TO_VELMORA
set -u
velmora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS COMMAND... : runs COMMAND with stdout in out, stderr in err.
expect() {
  local want=$1; shift
  "$@" >out 2>err < "${STDIN:-/dev/null}"
  local got=$?
  [[ $got == "$want" ]] || fail "exit $got, expected $want: $* (stderr: $(cat err))"
}

# A usage error or unreadable file: exit 2, nothing on stdout, one line on stderr.
expect_usage_error() {
  expect 2 "$@"
  [[ ! -s out ]] || fail "stdout not empty: $*"
  [[ $(wc -l <err) == 1 && $(head -c 9 err) == "velmora: " ]] || fail "stderr is not one line: $* ($(cat err))"
}

# Help: the overview and each command.
expect 0 "$velmora" --help
grep -q '^usage: velmora COMMAND' out || fail "velmora --help"
for command in keygen sign verify curve; do
  expect 0 "$velmora" "$command" --help
  grep -q "^usage: velmora $command" out || fail "velmora $command --help"
done

# keygen: 24 + 44 characters, the private key readable by its owner alone.
expect 0 "$velmora" keygen alice
[[ $(cat alice.key) =~ ^[A-Za-z0-9+/]{22}==$ ]] || fail "alice.key: $(cat alice.key)"
[[ $(cat alice.pub) =~ ^[A-Za-z0-9+/]{43}=$ ]] || fail "alice.pub: $(cat alice.pub)"
[[ $(stat -c %a alice.key) == 600 ]] || fail "alice.key mode $(stat -c %a alice.key)"
cp alice.key saved.key
cp alice.pub saved.pub

# Never overwrite without --force; a refusal leaves both files as they were.
expect_usage_error "$velmora" keygen alice
rm alice.pub
expect_usage_error "$velmora" keygen alice  # alice.key alone still blocks
[[ ! -e alice.pub ]] || fail "half a pair written"
cp saved.pub alice.pub
cmp -s alice.key saved.key || fail "alice.key changed without --force"
chmod 644 alice.key
expect 0 "$velmora" keygen alice --force
cmp -s alice.key saved.key && fail "--force kept the old key"
[[ $(stat -c %a alice.key) == 600 ]] || fail "alice.key mode after --force $(stat -c %a alice.key)"
expect 0 "$velmora" keygen bob

# sign and verify: the signature as text, as a file, and the message on stdin.
printf 'Pay Bob 10 coins.\n' >message
expect 0 "$velmora" sign alice.key message
[[ $(cat out) =~ ^[A-Za-z0-9+/]{43}=$ ]] || fail "signature: $(cat out)"
cp out signature
expect 0 "$velmora" verify alice.pub "$(cat signature)" message
[[ $(cat out) == valid ]] || fail "verify printed $(cat out)"
expect 0 "$velmora" verify alice.pub signature message
STDIN=message expect 0 "$velmora" verify alice.pub signature
STDIN=message expect 0 "$velmora" verify alice.pub signature -
STDIN=message expect 0 "$velmora" sign alice.key
cp out signature_stdin
expect 0 "$velmora" verify alice.pub signature_stdin message

# Rejections: changed message, someone else's key, a damaged signature.
printf 'Pay Bob 99 coins.\n' >changed
expect 1 "$velmora" verify alice.pub signature changed
[[ $(cat out) == invalid ]] || fail "verify printed $(cat out)"
expect 1 "$velmora" verify bob.pub signature message
damaged=$(cat signature)
if [[ ${damaged:4:1} == A ]]; then swap=B; else swap=A; fi
expect 1 "$velmora" verify alice.pub "${damaged:0:4}$swap${damaged:5}" message
printf 'not a signature\n' >garbage
expect_usage_error "$velmora" verify alice.pub garbage message

# The empty message.
: >empty
expect 0 "$velmora" sign alice.key empty
cp out signature_empty
expect 0 "$velmora" verify alice.pub signature_empty empty
expect 1 "$velmora" verify alice.pub signature_empty message

# Key and signature files with and without a line break, LF or CR LF.
printf '%s' "$(cat alice.key)" >bare.key
printf '%s\r\n' "$(cat alice.key)" >crlf.key
chmod 600 bare.key crlf.key
printf '%s' "$(cat alice.pub)" >bare.pub
printf '%s\r\n' "$(cat signature)" >crlf.signature
expect 0 "$velmora" sign bare.key message
expect 0 "$velmora" sign crlf.key message
expect 0 "$velmora" verify bare.pub crlf.signature message

# Usage errors and unreadable files.
expect_usage_error "$velmora"
expect_usage_error "$velmora" frobnicate
expect_usage_error "$velmora" keygen
expect_usage_error "$velmora" keygen a b
expect_usage_error "$velmora" keygen carol --quiet
expect_usage_error "$velmora" sign
expect_usage_error "$velmora" sign alice.key message extra
expect_usage_error "$velmora" sign missing.key message
expect_usage_error "$velmora" sign alice.key missing
expect_usage_error "$velmora" sign alice.pub message      # a public key is no private key
expect_usage_error "$velmora" sign . message              # a directory
printf 'AAAAAAAAAAAAAAAAAAAAAA==\n' >zero.key
expect_usage_error "$velmora" sign zero.key message       # the value 0 is no key
expect_usage_error "$velmora" verify alice.pub
expect_usage_error "$velmora" verify alice.key signature message
expect_usage_error "$velmora" verify missing.pub signature message
expect_usage_error "$velmora" verify alice.pub missing_signature message
expect_usage_error "$velmora" verify alice.pub signature missing
expect_usage_error "$velmora" curve extra

# The curve, as docs/curve.md gives it.
expect 0 "$velmora" curve
diff out - <<'CURVE' || fail "curve output"
p = 0xffffffffffffffff0000000000000017
a = 0xffffffffffffffff0000000000000014
b = 0x64dce90633842dfe1122203ddc8cd375
n = 0xffffffffffffffff3c348eabddc0ec4d
gx = 0x35bc487850a099c25c76188f87626b1b
gy = 0x0ba27eed68667d545a0e12b65807ba4e
CURVE

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"

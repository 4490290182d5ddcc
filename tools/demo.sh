#!/usr/bin/env bash
# The main job: runs every deliverable on real input. Called by the `demo` target
# with VELMORA_BIN pointing at the built programs and $1 at the source tree.
set -euo pipefail
source_dir=$1
bin=${VELMORA_BIN:?}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== rc4vectors: RC4 test vectors for 128-bit keys (first 20 and last 8 lines) =="
"$bin/rc4vectors" >"$scratch/rc4vectors.txt"
head -n 20 "$scratch/rc4vectors.txt"
echo "   ..."
tail -n 8 "$scratch/rc4vectors.txt"
echo "   ($(wc -l <"$scratch/rc4vectors.txt") lines, $(wc -c <"$scratch/rc4vectors.txt") bytes, exit status 0)"

echo

# The checkers read their vector file from the current directory. Output lines end
# in CR LF; the CRs are dropped for the terminal.
cp "$source_dir"/testdata/nist/SHA1LongMsg.txt "$source_dir"/testdata/nist/SHA1ShortMsg.txt "$scratch"
for program in sha1check_long:SHA1LongMsg.txt sha1check_short:SHA1ShortMsg.txt; do
  file=${program#*:}
  program=${program%:*}
  echo "== $program: SHA-1 against NIST's $file (first 3 and last 2 lines) =="
  status=0
  (cd "$scratch" && "$bin/$program") >"$scratch/$program.out" || status=$?
  tr -d '\r' <"$scratch/$program.out" | awk '
    { line[NR] = $0 }
    END {
      for (i = 1; i <= NR && i <= 3; ++i) print line[i]
      if (NR > 5) print "... (" NR - 5 " more digest lines)"
      for (i = (NR > 5 ? NR - 1 : 4); i <= NR; ++i) print line[i]
    }'
  echo "   (exit status $status)"
  echo
done

# The signature library through its command-line host: a key pair, a signature,
# a check that passes, one against another key and one on a changed message.
echo "== velmora: keygen, sign, verify =="
(
  cd "$scratch"
  # The demo runs without a terminal to ask a passphrase on: alice's key is
  # protected by one from a file, when this build can protect keys.
  printf 'correct horse battery staple\n' >passphrase
  if "$bin/velmora" keygen alice --passphrase-file passphrase 2>/dev/null; then
    echo "\$ velmora keygen alice --passphrase-file passphrase"
    key_options=(--passphrase-file passphrase)
  else
    echo "\$ velmora keygen alice --no-passphrase     # this build cannot protect keys"
    "$bin/velmora" keygen alice --no-passphrase
    key_options=()
  fi
  echo "alice.key ($(stat -c %A alice.key)): $(head -n 1 alice.key), the key itself not shown"
  echo "\$ velmora public alice.key ${key_options[*]}     # the public key again, from the private one"
  "$bin/velmora" public alice.key "${key_options[@]}" | cmp - alice.pub && echo "    the same as alice.pub"
  echo "alice.pub:"
  sed 's/^/    /' alice.pub
  printf 'Pay Bob 10 coins.\n' >order.txt
  echo "\$ velmora sign alice.key order.txt ${key_options[*]}     # writes order.txt.sig"
  "$bin/velmora" sign alice.key order.txt "${key_options[@]}"
  sed 's/^/    /' order.txt.sig
  echo "\$ velmora verify alice.pub order.txt"
  "$bin/velmora" verify alice.pub order.txt
  "$bin/velmora" keygen bob --no-passphrase
  echo "\$ velmora verify bob.pub order.txt      # another key"
  status=0
  "$bin/velmora" verify bob.pub order.txt 2>&1 || status=$?
  echo "   (exit status $status)"
  if ((status != 1)); then exit 1; fi
  # The same signature in the standard forms, for other ECDSA tools.
  echo "\$ velmora export-public alice.pub       # PEM SubjectPublicKeyInfo, the curve in full"
  "$bin/velmora" export-public alice.pub | sed 's/^/    /'
  echo "\$ velmora export-signature order.txt.sig | od -An -tx1    # DER ECDSA-Sig-Value"
  "$bin/velmora" export-signature order.txt.sig | od -An -tx1 | sed 's/^/   /'
  echo "\$ velmora digest order.txt              # e = SHA-1 mod n, what a standard verifier checks"
  "$bin/velmora" digest order.txt | sed 's/^/    /'
  if command -v openssl >/dev/null; then
    "$bin/velmora" export-public alice.pub >alice.pem
    "$bin/velmora" export-signature order.txt.sig >order.der
    "$bin/velmora" digest --binary order.txt >order.e
    echo "\$ openssl pkeyutl -verify -pubin -inkey alice.pem -in order.e -sigfile order.der"
    openssl pkeyutl -verify -pubin -inkey alice.pem -in order.e -sigfile order.der | sed 's/^/    /'
  fi
  printf 'Pay Bob 99 coins.\n' >order.txt
  echo "\$ velmora verify alice.pub order.txt    # after changing the order"
  status=0
  "$bin/velmora" verify alice.pub order.txt || status=$?
  echo "   (exit status $status)"
  if ((status != 1)); then exit 1; fi
)

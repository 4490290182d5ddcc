#!/usr/bin/env bash
# velmora and the openssl command check each other's keys and signatures.
#  - velmora's: 50 messages signed with velmora, each checked by OpenSSL exactly
#    as the README says (export-public, export-signature, digest, then
#    openssl pkeyutl -verify), and a tampered message, which OpenSSL must refuse.
#  - OpenSSL's: a key made by openssl genpkey on the curve (velmora curve --pem),
#    imported as PKCS#8 and as SEC 1, its public key imported alike, and
#    signatures by openssl pkeyutl -sign over e, which velmora verify must take.
# Usage: openssl_interop.sh VELMORA OPENSSL
set -euo pipefail
velmora=$1
openssl=$2
seed=${VELMORA_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
echo "VELMORA_SEED=$seed"
RANDOM=$seed
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

fail() {
  echo "FAIL: $*"
  exit 1
}

# A message of 0 to 299 bytes from the seed.
message() {
  local length=$((RANDOM % 300)) i escapes=
  for ((i = 0; i < length; ++i)); do escapes+=$(printf '\\%03o' $((RANDOM % 256))); done
  printf "$escapes"
}

# velmora signs, OpenSSL checks.
"$velmora" keygen alice --no-passphrase
"$velmora" export-public alice.pub >alice.pem
"$velmora" export-public alice.pub --der -o alice.der
for i in $(seq 1 50); do
  message >m$i
  "$velmora" sign alice.key m$i
  "$velmora" export-signature m$i.sig >m$i.der
  "$velmora" digest --binary m$i >m$i.e
  [[ $(wc -c <m$i.e) -eq 16 ]] || fail "digest --binary m$i wrote $(wc -c <m$i.e) bytes"
  [[ $("$velmora" digest m$i) == $(od -An -tx1 m$i.e | tr -d ' \n') ]] ||
    fail "digest m$i: hex and --binary differ"
  out=$("$openssl" pkeyutl -verify -pubin -inkey alice.pem -in m$i.e -sigfile m$i.der) ||
    fail "openssl rejects the signature of m$i ($(wc -c <m$i) bytes): $out"
  [[ $out == "Signature Verified Successfully" ]] || fail "openssl says: $out"
done
"$openssl" pkeyutl -verify -pubin -keyform DER -inkey alice.der -in m1.e -sigfile m1.der >/dev/null ||
  fail "openssl rejects the DER public key"
printf 'Pay Bob 10 coins.\n' >order
printf 'Pay Bob 99 coins.\n' >tampered
"$velmora" sign alice.key order
"$velmora" export-signature order.sig >order.der
"$velmora" digest --binary tampered >tampered.e
if "$openssl" pkeyutl -verify -pubin -inkey alice.pem -in tampered.e -sigfile order.der \
  >/dev/null 2>&1; then
  fail "openssl takes the signature of order for a tampered order"
fi

# OpenSSL makes a key on the curve and signs, velmora checks.
"$velmora" curve --pem >curve.pem
"$openssl" genpkey -paramfile curve.pem -out carol.pem
"$openssl" ec -in carol.pem -out carol-sec1.pem 2>/dev/null
"$openssl" pkey -in carol.pem -pubout -out carol-public.pem
"$velmora" import-private carol.pem carol --no-passphrase
"$velmora" import-private carol-sec1.pem carol-sec1 --no-passphrase
[[ $(stat -c %a carol.key) == 600 ]] || fail "carol.key has mode $(stat -c %a carol.key)"
cmp -s carol.key carol-sec1.key && cmp -s carol.pub carol-sec1.pub ||
  fail "the PKCS#8 and SEC 1 forms of one key import differently"
[[ $("$velmora" import-public carol-public.pem) == $(cat carol.pub) ]] ||
  fail "import-public of OpenSSL's public key is not import-private's carol.pub"
"$velmora" export-public carol.pub | cmp -s - carol-public.pem ||
  fail "export-public of carol.pub is not what openssl pkey -pubout wrote"
for i in $(seq 1 10); do
  message >c$i
  "$velmora" digest --binary c$i >c$i.e
  "$openssl" pkeyutl -sign -inkey carol.pem -in c$i.e -out c$i.der
  "$velmora" import-signature c$i.der -o c$i.sig
  [[ $("$velmora" verify carol.pub c$i) == valid ]] || fail "velmora rejects OpenSSL's signature of c$i"
  # And the imported private key signs as OpenSSL's key would.
  "$velmora" sign carol.key c$i -o c$i.velmora.sig
  "$velmora" export-signature c$i.velmora.sig >c$i.velmora.der
  "$openssl" pkeyutl -verify -pubin -inkey carol-public.pem -in c$i.e -sigfile c$i.velmora.der \
    >/dev/null || fail "openssl rejects velmora's signature with the imported key"
done
status=0
"$velmora" verify carol.pub c1.sig c2 >/dev/null || status=$?
((status == 1)) || fail "OpenSSL's signature of c1 taken for c2 (exit status $status)"
echo "50 velmora signatures verified by OpenSSL, a tampered message refused; OpenSSL's key and 10 signatures taken by velmora"

#!/usr/bin/env bash
# Protected key files and the openssl command, both ways.
#  - velmora's: openssl pkey opens the key keygen protected, with the scheme and
#    parameters promised (PBES2, PBKDF2 with HMAC-SHA256, a 16-byte salt,
#    600,000 iterations, AES-256-CBC); its private scalar and public point are
#    velmora's; a signature by the protected key verifies in OpenSSL.
#  - OpenSSL's: a key made on the curve and protected by openssl pkcs8 -topk8
#    -v2 aes-256-cbc -v2prf hmacWithSHA256 signs with velmora sign as it is, and
#    velmora public gives its public key.
# Usage: openssl_protected_keys.sh VELMORA OPENSSL
set -euo pipefail
velmora=$1
openssl=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

fail() {
  echo "FAIL: $*"
  exit 1
}

printf 'correct horse battery staple\n' >pw
printf 'Pay Bob 10 coins.\n' >order.txt

# velmora protects, OpenSSL opens.
"$velmora" keygen alice --passphrase-file pw
"$openssl" pkey -in alice.key -passin file:pw -noout || fail "openssl cannot open alice.key"
parameters=$("$openssl" asn1parse -in alice.key)
for expected in ':PBES2' ':PBKDF2' ':hmacWithSHA256' ':aes-256-cbc' 'INTEGER           :0927C0'; do
  grep -qF -- "$expected" <<<"$parameters" || fail "alice.key lacks $expected: $parameters"
done
salt=$(grep -A2 ':PBKDF2' <<<"$parameters" | sed -n 's/.*OCTET STRING *\[HEX DUMP\]://p')
((${#salt} == 32)) || fail "the salt is not 16 bytes: $salt"

# The scalar: OpenSSL's "priv:" bytes, and velmora's own text once the
# passphrase is taken off a copy (its 16 bytes stored least significant first).
openssl_d=$("$openssl" pkey -in alice.key -passin file:pw -text -noout |
  awk '/^priv:/ { on = 1; next } /^pub:/ { on = 0 } on' | tr -d ' :\n')
cp alice.key plain.key
"$velmora" passphrase plain.key --passphrase-file pw --no-passphrase
velmora_d=$(sed -n 2p plain.key | base64 -d | od -An -tx1 -v | tr -s ' \n' '\n' | grep . | tac |
  tr -d '\n')
# Both without leading zeros: OpenSSL writes a zero byte before a set top bit.
[[ $(sed 's/^0*//' <<<"$openssl_d") == $(sed 's/^0*//' <<<"$velmora_d") ]] || fail "OpenSSL's scalar $openssl_d is not velmora's $velmora_d"
# The point: OpenSSL's public key, brought back, is alice.pub.
"$openssl" pkey -in alice.key -passin file:pw -pubout | "$velmora" import-public - | cmp -s - alice.pub ||
  fail "OpenSSL's public key of alice.key is not alice.pub"
# A signature by the protected key verifies in OpenSSL.
"$velmora" sign alice.key order.txt --passphrase-file pw
"$velmora" export-public alice.pub >alice.pem
"$velmora" export-signature order.txt.sig >order.der
"$velmora" digest --binary order.txt >order.e
"$openssl" pkeyutl -verify -pubin -inkey alice.pem -in order.e -sigfile order.der >/dev/null ||
  fail "OpenSSL rejects the signature of alice's protected key"

# OpenSSL protects, velmora signs with it as it is.
"$velmora" curve --pem >curve.pem
"$openssl" genpkey -paramfile curve.pem -out carol-plain.pem
"$openssl" pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 -in carol-plain.pem \
  -passout file:pw -out carol.key
chmod 600 carol.key
"$velmora" public carol.key --passphrase-file pw >carol.pub
"$openssl" pkey -in carol-plain.pem -pubout | "$velmora" import-public - | cmp -s - carol.pub ||
  fail "velmora public of OpenSSL's protected key is not its public key"
"$velmora" sign carol.key order.txt -o carol.sig --passphrase-file pw
[[ $("$velmora" verify carol.pub carol.sig order.txt) == valid ]] ||
  fail "velmora's signature with OpenSSL's protected key does not verify"
"$openssl" pkeyutl -sign -inkey carol-plain.pem -in order.e -out carol.der
"$velmora" import-signature carol.der -o openssl.sig
[[ $("$velmora" verify carol.pub openssl.sig order.txt) == valid ]] ||
  fail "OpenSSL's signature does not verify with velmora public's key"
# And velmora protects it again with its own parameters; OpenSSL still opens it.
"$velmora" passphrase carol.key --passphrase-file pw --new-passphrase-file pw
grep -qF 'INTEGER           :0927C0' <<<"$("$openssl" asn1parse -in carol.key)" ||
  fail "velmora passphrase did not protect carol.key with 600,000 iterations"
"$openssl" pkey -in carol.key -passin file:pw -pubout | "$velmora" import-public - |
  cmp -s - carol.pub || fail "OpenSSL does not open carol.key after velmora passphrase"
echo "OpenSSL opens velmora's protected key, to the same scalar and point; velmora signs with OpenSSL's"

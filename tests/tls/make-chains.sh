#!/usr/bin/env bash
# Makes, with openssl, the certificate chains the transport test refuses (and one it accepts)
# into the folder $1. Each server file holds the leaf followed by what the server sends with it.
#   authority.pem           the authority the test trusts (its key: authority.key)
#   good-chain.pem          leaf from an intermediate, the intermediate sent: accepted
#   expired.pem             leaf from the authority, out of date
#   client-only.pem         leaf from the authority, usable for client authentication only
#   forged-sent.pem         leaf from a forged authority of the same name, the forgery sent
#   forged-unsent.pem       the same leaf alone
#   intermediate-unsent.pem leaf from the intermediate, the intermediate not sent
#   dead-issuer.pem         as above, its issuer address (AIA) on a closed port of 127.0.0.1
# Every leaf has its key in <name>.key beside it.
set -euo pipefail
out=$1
# Chains made by this script within the last day are kept (a repeated test run makes none).
if [ -f "$out/done" ] && [ "$out/done" -nt "$0" ] && [ -n "$(find "$out/done" -mmin -1440)" ]; then exit 0; fi
rm -rf "$out" && mkdir -p "$out" && cd "$out"
subject_ca="/CN=Quillon chain test authority"

newkey() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1.key" 2> /dev/null; }
authority() { # name subject
  newkey "$1"
  openssl req -x509 -new -key "$1.key" -subj "$2" -days 3650 -out "$1.pem" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2> /dev/null
}
# leaf NAME ISSUER DAYS EXTRA-EXTENSIONS...
leaf() {
  local name=$1 issuer=$2 days=$3
  shift 3
  newkey "$name"
  openssl req -new -key "$name.key" -subj "/CN=127.0.0.1" -out "$name.csr" 2> /dev/null
  {
    echo "basicConstraints=CA:FALSE"
    echo "subjectAltName=IP:127.0.0.1"
    echo "keyUsage=critical,digitalSignature,keyEncipherment"
    for line in "$@"; do echo "$line"; done
  } > "$name.ext"
  openssl x509 -req -in "$name.csr" -CA "$issuer.pem" -CAkey "$issuer.key" -CAcreateserial -days "$days" \
    -extfile "$name.ext" -out "$name.leaf" 2> /dev/null
}

authority authority "$subject_ca"
authority forged "$subject_ca"
newkey intermediate
openssl req -new -key intermediate.key -subj "/CN=Quillon chain test intermediate" -out intermediate.csr 2> /dev/null
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n' > intermediate.ext
openssl x509 -req -in intermediate.csr -CA authority.pem -CAkey authority.key -CAcreateserial -days 3650 \
  -extfile intermediate.ext -out intermediate.pem 2> /dev/null

server=extendedKeyUsage=serverAuth
leaf good-chain intermediate 30 "$server"
cat good-chain.leaf intermediate.pem > good-chain.pem
leaf expired authority -1 "$server"
cp expired.leaf expired.pem
leaf client-only authority 30 extendedKeyUsage=clientAuth
cp client-only.leaf client-only.pem
leaf forged-sent forged 30 "$server"
cat forged-sent.leaf forged.pem > forged-sent.pem
cp forged-sent.leaf forged-unsent.pem && cp forged-sent.key forged-unsent.key
leaf intermediate-unsent intermediate 30 "$server"
cp intermediate-unsent.leaf intermediate-unsent.pem
# Port 1 of the loopback address: nothing listens there.
leaf dead-issuer intermediate 30 "$server" "authorityInfoAccess=caIssuers;URI:http://127.0.0.1:1/intermediate.crt"
cp dead-issuer.leaf dead-issuer.pem
rm -f ./*.csr ./*.ext ./*.leaf ./*.srl forged.key
touch done

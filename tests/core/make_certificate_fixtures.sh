#!/bin/sh
# Certificates for the chain checks, made with the openssl command line. Writes into OUTDIR:
#   ca.pem          an authority
#   other-ca.pem    another authority
#   server.pem      a server certificate for 127.0.0.1 and localhost, issued by ca.pem
#   intermediate.pem  an authority issued by ca.pem
#   leaf.pem        a server certificate for 127.0.0.1, issued by intermediate.pem
#   server-key.pem  the key of server.pem (for a test server)
# Usage: make_certificate_fixtures.sh OUTDIR
set -eu
out=${1:?usage: make_certificate_fixtures.sh OUTDIR}
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
rm -rf "$out"
mkdir -p "$out"

authority() { # NAME SUBJECT
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 -subj "/CN=$2" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout "$private/$1-key.pem" -out "$out/$1.pem" 2>/dev/null
}

issue() { # NAME ISSUER EXTENSIONS KEYFILE
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=$1" \
    -keyout "$4" -out "$private/$1.csr" 2>/dev/null
  printf '%s\n' "$3" >"$private/$1.ext"
  openssl x509 -req -in "$private/$1.csr" -CA "$out/$2.pem" -CAkey "$private/$2-key.pem" -CAcreateserial \
    -days 3650 -extfile "$private/$1.ext" -out "$out/$1.pem" 2>/dev/null
}

authority ca "Velmo Test Authority"
authority other-ca "Velmo Other Authority"
issue server ca "subjectAltName=IP:127.0.0.1,DNS:localhost
extendedKeyUsage=serverAuth" "$out/server-key.pem"
issue intermediate ca "basicConstraints=critical,CA:TRUE
keyUsage=critical,keyCertSign,cRLSign" "$private/intermediate-key.pem"
issue leaf intermediate "subjectAltName=IP:127.0.0.1
extendedKeyUsage=serverAuth" "$private/leaf-key.pem"

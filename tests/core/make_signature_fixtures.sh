#!/bin/sh
# Signs a package the way a release is signed (openssl dgst -sha256 -sign; Ed25519 signs
# the package itself) with fresh keys, for the signature tests of every system. Writes into
# OUTDIR:
#   package             the signed bytes
#   KIND.pem            public key of each KIND: rsa (2048 bits), ec256, ec384 (ECDSA), ed25519
#   KIND.sig            its signature over package
#   KIND-other.sig      a signature over package by another key of the same kind
#   KIND-release.sig    its signature over what a release signs for package as version
#                       1.17.10121: the version, a line feed, package's SHA-256 in
#                       lowercase hexadecimal, a line feed
#   ec256-short.sig     a signature by ec256 one of whose two numbers is shorter than the key
# The private keys never leave a temporary folder. Usage: make_signature_fixtures.sh OUTDIR
set -eu
out=${1:?usage: make_signature_fixtures.sh OUTDIR}
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
rm -rf "$out"
mkdir -p "$out"

{ printf '#!/bin/sh\necho update\n'; head -c 100000 /dev/zero | tr '\0' x; printf '\0tail'; } >"$out/package"
{ echo 1.17.10121; sha256sum <"$out/package" | cut -d ' ' -f 1; } >"$private/release"

generate() { # KIND FILE
  case $1 in
    rsa) openssl genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$2" ;;
    ec256) openssl genpkey -quiet -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$2" ;;
    ec384) openssl genpkey -quiet -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out "$2" ;;
    ed25519) openssl genpkey -quiet -algorithm ED25519 -out "$2" ;;
  esac
}

sign() { # KIND KEY SIGNATURE [SIGNED]
  if [ "$1" = ed25519 ]; then
    openssl pkeyutl -sign -rawin -inkey "$2" -in "${4:-$out/package}" -out "$3"
  else
    openssl dgst -sha256 -sign "$2" -out "$3" "${4:-$out/package}"
  fi
}

for kind in rsa ec256 ec384 ed25519; do
  generate $kind "$private/$kind.key"
  generate $kind "$private/$kind-other.key"
  openssl pkey -in "$private/$kind.key" -pubout -out "$out/$kind.pem"
  sign $kind "$private/$kind.key" "$out/$kind.sig"
  sign $kind "$private/$kind-other.key" "$out/$kind-other.sig"
  sign $kind "$private/$kind.key" "$out/$kind-release.sig" "$private/release"
done

# ECDSA signatures are random: about one in 128 has a number with a leading zero byte,
# which DER leaves out.
shortest_number() { # SIGNATURE: the byte length of its shorter INTEGER
  openssl asn1parse -inform DER -in "$1" | sed -n 's/.*l= *\([0-9]*\) prim: INTEGER.*/\1/p' | sort -n | head -n 1
}
attempt=0
while :; do
  sign ec256 "$private/ec256.key" "$private/candidate.sig"
  if [ "$(shortest_number "$private/candidate.sig")" -lt 32 ]; then
    mv "$private/candidate.sig" "$out/ec256-short.sig"
    break
  fi
  attempt=$((attempt + 1))
  if [ $attempt -ge 5000 ]; then
    echo "make_signature_fixtures: no short ECDSA signature in $attempt attempts" >&2
    exit 1
  fi
done

#pragma once

#include <string_view>

// Detached signatures checked with the system's cryptography: OpenSSL here, CNG (BCrypt)
// on Windows. RSA keys (PKCS #1 v1.5) and EC keys (ECDSA, DER-encoded signature) sign
// the SHA-256 digest of the message, as "openssl dgst -sha256 -sign" does. Here DSA keys
// are taken the same way, and Ed25519 and Ed448 keys sign the message itself; Windows
// has no such signatures, so there those keys are refused.
namespace SignatureCheck {

// True only when publicKeyPem is a PEM public key ("BEGIN PUBLIC KEY") and signature
// one that this key made over exactly message.
bool Verify(std::string_view publicKeyPem, std::string_view message, std::string_view signature);

} // namespace SignatureCheck

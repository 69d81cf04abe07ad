#pragma once

#include <string>

// Checks a downloaded update package against its detached signature before anything may
// start it. RSA, EC and DSA keys sign a SHA-256 digest (as "openssl dgst -sha256 -sign"
// writes it); Ed25519 and Ed448 keys sign the package itself.
namespace PackageSignature {

// True only when publicKeyPath holds a PEM public key and signaturePath a signature that
// this key made over the exact bytes of packagePath. Any unreadable file is a failure.
bool Verify(const std::string& packagePath, const std::string& signaturePath, const std::string& publicKeyPath);

} // namespace PackageSignature

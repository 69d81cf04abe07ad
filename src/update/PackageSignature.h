#pragma once

#include <string>
#include <string_view>

// Checks a downloaded update package against its detached signature before anything may
// start it. The signature covers the version that the package is offered as together with
// its bytes, so that no signed package can be offered as another version than its own.
// Which keys sign how: platform/SignatureCheck.h.
namespace PackageSignature {

// What a release signs: the version, a line feed, the SHA-256 digest of the package in
// lowercase hexadecimal, a line feed.
std::string SignedText(std::string_view version, std::string_view package);

// True only when publicKeyPath holds a PEM public key and signaturePath a signature that
// this key made over the signed text of version and package. Any unreadable file is a
// failure.
bool Verify(std::string_view package, std::string_view version, const std::string& signaturePath,
            const std::string& publicKeyPath);

} // namespace PackageSignature

#pragma once

#include <array>
#include <string_view>

// Message digests from the system's cryptography: OpenSSL here, CNG (BCrypt) on Windows,
// which has no OpenSSL of its own. They fail (std::runtime_error) only where that
// cryptography itself is missing.
namespace Digest {

using Md5Value = std::array<unsigned char, 16>;
using Sha256Value = std::array<unsigned char, 32>;

Md5Value Md5(std::string_view bytes);
Sha256Value Sha256(std::string_view bytes);

} // namespace Digest

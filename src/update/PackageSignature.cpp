/*
 * Rebuilds the text a release signs from the offered version and the package's digest, and has
 * SignatureCheck compare it with a key and a signature read from files. An oversized or unreadable
 * file, an empty signature and a std::runtime_error from the check all end as false, so callers
 * have one failure to handle.
 */
#include "update/PackageSignature.h"

#include "platform/Digest.h"
#include "platform/SignatureCheck.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace {

// A signature is a few hundred bytes and a public key a few kilobytes; anything far
// larger is not one.
constexpr std::uintmax_t kMaxSignatureBytes = 64 * 1024;
constexpr std::uintmax_t kMaxKeyBytes = 64 * 1024;

std::optional<std::string> ReadWhole(const std::string& path, std::uintmax_t limit)
{
    // Opening at the end makes tellg give the size, which is held against the limit before any
    // buffer is allocated.
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream)
        return std::nullopt;
    const std::streamoff size = stream.tellg();
    if (size < 0 || static_cast<std::uintmax_t>(size) > limit)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream.seekg(0);
    // A file that shrank since it was measured fails here instead of returning bytes padded with
    // zeros.
    if (!stream.read(bytes.data(), size))
        return std::nullopt;
    return bytes;
}

} // namespace

std::string PackageSignature::SignedText(std::string_view version, std::string_view package)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(version);
    text += '\n';
    for (const unsigned char byte : Digest::Sha256(package)) {
        // The high four bits come first: 0xA7 gives "a7".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    text += '\n';
    return text;
}

bool PackageSignature::Verify(std::string_view package, std::string_view version, const std::string& signaturePath,
                              const std::string& publicKeyPath)
{
    if (publicKeyPath.empty())
        return false;
    const auto key = ReadWhole(publicKeyPath, kMaxKeyBytes);
    if (!key)
        return false;
    const auto signature = ReadWhole(signaturePath, kMaxSignatureBytes);
    if (!signature || signature->empty())
        return false;
    try {
        return SignatureCheck::Verify(*key, SignedText(version, package), *signature);
    } catch (const std::runtime_error&) {
        return false;
    }
}

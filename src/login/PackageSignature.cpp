/*
 * Checks a signature kept in a file of its own against an update package. SignedText() builds the
 * short text that the signature covers, the version and the package's SHA-256 in hex, and Verify()
 * tests it with the public key. The same package offered under another version therefore fails. A
 * step that cannot be completed gives false.
 */
#include "login/PackageSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A signature is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxSignatureBytes = 64 * 1024;

// These deleters let unique_ptr free the OpenSSL objects on every early return.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

std::optional<std::vector<unsigned char>> ReadWhole(const std::string& path, std::uintmax_t limit)
{
    // Opened at its end, so that tellg() gives the size and an oversized file is refused before
    // memory is allocated. An empty file gives an empty vector, which Verify() turns down.
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream)
        return std::nullopt;
    const std::streamoff size = stream.tellg();
    if (size < 0 || static_cast<std::uintmax_t>(size) > limit)
        return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    stream.seekg(0);
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

std::unique_ptr<EVP_PKEY, KeyFree> ReadPublicKey(const std::string& path)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "r"));
    if (!bio)
        return nullptr;
    return std::unique_ptr<EVP_PKEY, KeyFree>(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

} // namespace

std::string PackageSignature::SignedText(std::string_view version, std::string_view package)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty result can only mean failure, since a finished text holds at least its two
    // newlines.
    if (EVP_Digest(package.data(), package.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(version);
    text += '\n';
    // High half first, in lower case: 0xA7 becomes "a7". Version "1.2" gives 3 + 1 + 64 + 1 = 69
    // bytes, and a change in any of them breaks the signature.
    for (unsigned int i = 0; i < length; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0x0F];
    }
    text += '\n';
    return text;
}

bool PackageSignature::Verify(std::string_view package, std::string_view version, const std::string& signaturePath,
                              const std::string& publicKeyPath)
{
    if (publicKeyPath.empty())
        return false;
    const auto key = ReadPublicKey(publicKeyPath);
    if (!key)
        return false;
    const auto signature = ReadWhole(signaturePath, kMaxSignatureBytes);
    if (!signature || signature->empty())
        return false;
    const std::string signedText = SignedText(version, package);
    if (signedText.empty())
        return false;

    const int type = EVP_PKEY_get_base_id(key.get());
    // Ed25519 and Ed448 hash the text themselves, and OpenSSL requires a null digest for them.
    const EVP_MD* digest = (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) != 1)
        return false;
    // Compared with 1 because OpenSSL may report errors as negative values, which would otherwise
    // count as true. The Ed keys work only with this one-shot call.
    return EVP_DigestVerify(context.get(), signature->data(), signature->size(),
                            reinterpret_cast<const unsigned char*>(signedText.data()), signedText.size())
        == 1;
}

/*
 * Checks a signature over a message against a PEM public key, with one Verify for each system. The
 * CNG one goes step by step: PEM to DER, DER to key information, that to a key handle, then the
 * message's digest and, for EC keys, a signature laid out anew. The OpenSSL one reads the key and
 * leaves the rest to a single verify call. In both, a step that fails ends in false, and owning
 * pointers free the library's objects on each early return.
 */
#include "platform/SignatureCheck.h"

#ifdef _WIN32
#include "platform/Digest.h"

#include <windows.h>

#include <bcrypt.h>
#include <wincrypt.h>

#include <vector>
#else
#include <openssl/evp.h>
#include <openssl/pem.h>
#endif

#include <climits>
#include <memory>

namespace SignatureCheck {

#ifdef _WIN32

namespace {

// CRYPT_DECODE_ALLOC_FLAG has the decoder allocate its result with LocalAlloc, so it must be freed
// with LocalFree.
struct LocalFree {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
template <typename T>
using Decoded = std::unique_ptr<T, LocalFree>;

// A BCRYPT_KEY_HANDLE is a void pointer, which is why a unique_ptr to void can own it.
struct KeyDestroy {
    void operator()(BCRYPT_KEY_HANDLE key) const { BCryptDestroyKey(key); }
};
using Key = std::unique_ptr<void, KeyDestroy>;

// The Windows calls take 32-bit lengths; a cast of a larger size would pass on only part of the
// bytes.
bool FitsInDword(std::string_view bytes)
{
    return bytes.size() <= static_cast<std::size_t>(MAXDWORD);
}

// The result is one block whose inner pointers lead into the block itself, so the blobs inside it
// are valid only while the returned pointer lives.
template <typename T>
Decoded<T> Decode(LPCSTR structure, const BYTE* der, DWORD size)
{
    T* decoded = nullptr;
    DWORD decodedSize = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, structure, der, size, CRYPT_DECODE_ALLOC_FLAG, nullptr, &decoded,
                             &decodedSize))
        return nullptr;
    return Decoded<T>(decoded);
}

std::vector<BYTE> PemToDer(std::string_view pem)
{
    // The first call, without a buffer, only asks for the size; the second fills the buffer and
    // sets size to the bytes written.
    DWORD size = 0;
    if (!FitsInDword(pem)
        || !CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                                 nullptr, nullptr))
        return {};
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                              nullptr, nullptr))
        return {};
    der.resize(size);
    return der;
}

// The DER (r, s) pair that OpenSSL writes, as the fixed-width big-endian r || s that CNG
// checks; empty when a number is wider than the key. The width comes from the key's
// uncompressed point (04 || x || y).
std::vector<BYTE> EcdsaSignatureForCng(std::string_view der, const CRYPT_BIT_BLOB& point)
{
    // A P-256 point has 65 bytes, 04 and twice 32, which gives a width of 32. Compressed points
    // start with 02 or 03 and are refused, since the width is worked out from both coordinates.
    if (point.cbData < 3 || point.pbData[0] != 0x04 || point.cbData % 2 == 0)
        return {};
    const DWORD width = (point.cbData - 1) / 2;
    const auto pair = Decode<CERT_ECC_SIGNATURE>(X509_ECC_SIGNATURE, reinterpret_cast<const BYTE*>(der.data()),
                                                 static_cast<DWORD>(der.size()));
    if (!pair)
        return {};
    // Filled with zeros, so that a number shorter than the width is padded at its high end.
    std::vector<BYTE> raw(width * 2, 0);
    // The decoded numbers are little-endian.
    const auto place = [&](const CRYPT_UINT_BLOB& number, BYTE* field) {
        DWORD length = number.cbData;
        // Zero bytes at the high end add nothing to the value: a number of 33 bytes whose last is
        // 0 counts as 32 and still fits.
        while (length > 0 && number.pbData[length - 1] == 0)
            --length;
        if (length > width)
            return false;
        // Reverses the bytes against the field's right edge: 0x0102 is stored as 02 01, and with
        // width 32 they go to field[31] and field[30].
        for (DWORD i = 0; i < length; ++i)
            field[width - 1 - i] = number.pbData[i];
        return true;
    };
    if (!place(pair->r, raw.data()) || !place(pair->s, raw.data() + width))
        return {};
    return raw;
}

} // namespace

bool Verify(std::string_view publicKeyPem, std::string_view message, std::string_view signature)
{
    // The size check also covers the cast of the signature's length in EcdsaSignatureForCng.
    if (signature.empty() || !FitsInDword(signature))
        return false;
    const std::vector<BYTE> der = PemToDer(publicKeyPem);
    if (der.empty())
        return false;
    const auto info = Decode<CERT_PUBLIC_KEY_INFO>(X509_PUBLIC_KEY_INFO, der.data(), static_cast<DWORD>(der.size()));
    if (!info)
        return false;
    const std::string_view algorithm = info->Algorithm.pszObjId;
    const bool rsa = algorithm == szOID_RSA_RSA;
    if (!rsa && algorithm != szOID_ECC_PUBLIC_KEY)
        return false;

    BCRYPT_KEY_HANDLE handle = nullptr;
    if (!CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, info.get(), 0, nullptr, &handle))
        return false;
    const Key key(handle);

    Digest::Sha256Value digest = Digest::Sha256(message);
    if (rsa) {
        // PKCS #1 v1.5 padding names the hash inside the signature, so CNG has to be told which
        // one to expect.
        BCRYPT_PKCS1_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM};
        std::vector<BYTE> bytes(signature.begin(), signature.end());
        return BCRYPT_SUCCESS(BCryptVerifySignature(handle, &padding, digest.data(), static_cast<ULONG>(digest.size()),
                                                    bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_PAD_PKCS1));
    }
    // For an EC key the PublicKey bits are the curve point itself, from which the width is taken.
    std::vector<BYTE> raw = EcdsaSignatureForCng(signature, info->PublicKey);
    return !raw.empty()
        && BCRYPT_SUCCESS(BCryptVerifySignature(handle, nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                                                raw.data(), static_cast<ULONG>(raw.size()), 0));
}

#else

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

} // namespace

bool Verify(std::string_view publicKeyPem, std::string_view message, std::string_view signature)
{
    // BIO_new_mem_buf takes an int and reads a negative length as "up to the closing zero", which
    // a view need not have.
    if (signature.empty() || publicKeyPem.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())));
    if (!bio)
        return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return false;

    const int type = EVP_PKEY_get_base_id(key.get());
    // Ed25519 and Ed448 hash within their own scheme, and OpenSSL refuses a separate digest for
    // them.
    const EVP_MD* digest = (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) != 1)
        return false;
    // The result is 1 for a match, 0 for a mismatch and may be negative on other errors, so only
    // the comparison with 1 is right; a plain truth test would accept a negative value.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size())
        == 1;
}

#endif

} // namespace SignatureCheck

#include "platform/Digest.h"

#include <algorithm>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace Digest {

namespace {

#ifdef _WIN32

class Algorithm {
public:
    explicit Algorithm(LPCWSTR name)
    {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&m_handle, name, nullptr, 0)))
            throw std::runtime_error("no digest provider");
    }
    ~Algorithm() { BCryptCloseAlgorithmProvider(m_handle, 0); }
    Algorithm(const Algorithm&) = delete;
    Algorithm& operator=(const Algorithm&) = delete;
    BCRYPT_ALG_HANDLE Get() const { return m_handle; }

private:
    BCRYPT_ALG_HANDLE m_handle = nullptr;
};

// Fed in pieces: the length argument is 32 bits, a package may be larger.
template <std::size_t Size>
std::array<unsigned char, Size> Compute(LPCWSTR name, std::string_view bytes)
{
    const Algorithm algorithm(name);
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!BCRYPT_SUCCESS(BCryptCreateHash(algorithm.Get(), &hash, nullptr, 0, nullptr, 0, 0)))
        throw std::runtime_error("no digest");
    constexpr std::size_t kPiece = 1u << 30;
    bool fed = true;
    for (std::size_t done = 0; fed && done < bytes.size(); done += kPiece) {
        const std::size_t piece = std::min(kPiece, bytes.size() - done);
        auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done));
        fed = BCRYPT_SUCCESS(BCryptHashData(hash, data, static_cast<ULONG>(piece), 0));
    }
    std::array<unsigned char, Size> value{};
    const bool finished = fed && BCRYPT_SUCCESS(BCryptFinishHash(hash, value.data(), static_cast<ULONG>(Size), 0));
    BCryptDestroyHash(hash);
    if (!finished)
        throw std::runtime_error("digest failed");
    return value;
}

} // namespace

Md5Value Md5(std::string_view bytes) { return Compute<16>(BCRYPT_MD5_ALGORITHM, bytes); }
Sha256Value Sha256(std::string_view bytes) { return Compute<32>(BCRYPT_SHA256_ALGORITHM, bytes); }

#else

template <std::size_t Size>
std::array<unsigned char, Size> Compute(const EVP_MD* algorithm, std::string_view bytes)
{
    std::array<unsigned char, Size> value{};
    if (EVP_Digest(bytes.data(), bytes.size(), value.data(), nullptr, algorithm, nullptr) != 1)
        throw std::runtime_error("digest failed");
    return value;
}

} // namespace

Md5Value Md5(std::string_view bytes) { return Compute<16>(EVP_md5(), bytes); }
Sha256Value Sha256(std::string_view bytes) { return Compute<32>(EVP_sha256(), bytes); }

#endif

} // namespace Digest

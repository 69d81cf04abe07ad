/*
 * Encodes bytes as Base64 on one line, through the crypto API on Windows and through OpenSSL
 * elsewhere. Both versions make room for a terminating zero and cut it off again.
 */
#include "platform/Base64Text.h"

#ifdef _WIN32
#include <windows.h>

#include <wincrypt.h>

#include <new>
#else
#include <openssl/evp.h>
#endif

namespace Base64Text {

#ifdef _WIN32

std::string Encode(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD length = 0;
    // The size limit keeps the cast to DWORD exact and leaves room for the third that encoding
    // adds. This first call, without a buffer, only asks for the length needed.
    if (bytes.size() > MAXDWORD / 2
        || !CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &length))
        throw std::bad_alloc();
    std::string out(length, '\0');
    if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, out.data(), &length))
        throw std::bad_alloc();
    // The first call counts the terminating zero and the second does not: three bytes give 5, then
    // 4.
    out.resize(length);
    return out;
}

#else

std::string Encode(std::string_view bytes)
{
    // Four characters per three bytes, and the terminating zero that OpenSSL writes.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    // The return value leaves out the zero: four bytes get a buffer of 9 and 8 characters are
    // written.
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

#endif

} // namespace Base64Text

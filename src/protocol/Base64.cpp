#include "protocol/Base64.h"

#include <openssl/evp.h>

std::string CBase64::Encode(std::string_view bytes)
{
    // Four characters per three bytes, and the terminating zero that OpenSSL writes.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

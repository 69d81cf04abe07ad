#pragma once

#include <string>
#include <string_view>

// Base64 (standard alphabet, "=" padding, no line breaks) from the system's library:
// OpenSSL here, the crypto API on Windows.
namespace Base64Text {

std::string Encode(std::string_view bytes);

} // namespace Base64Text

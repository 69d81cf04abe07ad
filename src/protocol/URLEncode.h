#pragma once

#include <string>
#include <string_view>

// Percent-encoding of form values: ASCII letters and digits pass, a space becomes "+", and
// every other byte becomes "%XX" with uppercase hexadecimal digits.
class CURLEncode {
public:
    static std::string Encode(std::string_view text);
};

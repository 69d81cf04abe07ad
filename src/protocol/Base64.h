#pragma once

#include <string>
#include <string_view>

// Base64 of the standard alphabet with "=" padding and no line breaks.
class CBase64 {
public:
    static std::string Encode(std::string_view bytes);
};

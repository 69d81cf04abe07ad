#pragma once

#include <string>
#include <string_view>

// text with every byte that starts no well-formed UTF-8 character (a stray byte, a cut or
// overlong sequence, a surrogate, beyond U+10FFFF) written as U+FFFD, so that the rest of
// a reply stays readable and whole. Well-formed text comes back unchanged.
std::string WellFormedUtf8(std::string_view text);

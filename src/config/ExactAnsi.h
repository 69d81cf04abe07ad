#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text for the peers that still read the ANSI code page 936 (GBK): the server's request
// fields and the configuration file. Inside, texts are UTF-8.
namespace ExactAnsi {

// The UTF-8 text in the code page; nothing when it holds a character that the code page
// cannot store, or is no well-formed UTF-8, so that no '?' ever stands in for it.
std::optional<std::string> FromUtf8(std::string_view utf8);

// The code page's text as UTF-8; what cannot be decoded becomes '?'.
std::string ToUtf8(std::string_view ansi);

} // namespace ExactAnsi

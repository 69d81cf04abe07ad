#pragma once

#include <string>
#include <string_view>

// A UTF-8 text as the value of an application/x-www-form-urlencoded field: each byte other
// than ASCII letters, digits and "-._~" written as "%XX". A server that decodes the form
// gets the text back exactly, whatever "&", "+", "=" or "%" it holds.
namespace FormValue {

// Appends utf8Text encoded to out. Each byte is encoded on its own, so a text may be
// appended in pieces that end anywhere, even inside a character. Throws std::bad_alloc
// when memory runs short.
void Append(std::string& out, std::string_view utf8Text);

} // namespace FormValue

#pragma once

#include <string>
#include <string_view>

// A UTF-8 text as the value of an application/x-www-form-urlencoded field: each byte other
// than ASCII letters, digits and "-._~" written as "%XX". A server that decodes the form
// gets the text back exactly, whatever "&", "+", "=" or "%" it holds.
namespace FormValue {

// Throws std::bad_alloc when memory runs short.
std::string Encode(std::string_view utf8Text);

} // namespace FormValue

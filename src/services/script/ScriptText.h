#pragma once

#include <string>
#include <string_view>

// Texts that the page services put into page scripts. UTF-8.
namespace ScriptText {

// text written as the content of a single-quoted script string: backslash, single quote,
// carriage return and line feed escaped, and U+2028 and U+2029 as \u2028 and \u2029 (older
// script engines end a line at them). Bytes that form no UTF-8 character become U+FFFD each,
// so that none of them can take the backslash of an escape into a character of its own.
std::string Quote(std::string_view text);

} // namespace ScriptText

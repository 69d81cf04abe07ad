#pragma once

#include <cstring>
#include <string>
#include <string_view>

// Texts that the page services put into page scripts and fixed fields. All code page 936.
namespace ScriptText {

// text written as the content of a single-quoted script string: backslash, single quote,
// carriage return and line feed escaped, whole characters at a time, so that a
// double-byte character whose trail byte is 0x5C stays as it is; bytes that form no
// character become '?', as they read on their own.
std::string Quote(std::string_view text);

// The longest start of text of at most maxBytes bytes that ends at a whole character.
std::string_view CutWhole(std::string_view text, std::size_t maxBytes);

// Copies text into a fixed field, cut at a whole character to the field's size less one
// byte and zero-filled behind it.
template <std::size_t N>
void CopyToField(char (&field)[N], std::string_view text)
{
    static_assert(N > 0);
    const std::string_view cut = CutWhole(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, cut.data(), cut.size());
}

} // namespace ScriptText

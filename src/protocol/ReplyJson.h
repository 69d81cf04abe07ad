#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// The reading rules that every server reply document shares: exactly one value of the
// expected kind, no member named twice in one object, no escapes beyond JSON's own.
// Texts inside the client are GBK bytes; documents are read as UTF-8 and every text taken
// out of them is GBK again.
namespace ReplyJson {

using Json = nlohmann::ordered_json;

// Objects and arrays nested deeper than this (the outermost counting 1) make a document
// unreadable. A login reply's menus take 3 levels plus 2 per menu level, so this leaves
// room for menus some 250 levels deep, while every walk over a document (reading,
// writing back, comparing) stays far inside even a 1 MB thread stack.
inline constexpr std::size_t kMaxNesting = 512;

// Longer texts are unreadable. Parsed, a hostile document can take some twenty times its
// size in memory; real replies stay far below this.
inline constexpr std::size_t kMaxTextBytes = 8 * 1024 * 1024;

enum class Kind { Object, Array };

// The document in text (GBK, ends at its NUL); none when text is absent, empty, too long,
// unreadable or not of the given kind. Throws nothing.
std::optional<Json> Read(const char* text, Kind kind);

// value written out as compact JSON, in GBK.
std::string Write(const Json& value);

// UTF-8 (as held in a document) to GBK.
std::string ToAnsi(std::string_view utf8);

// The member `name` of object in GBK; empty when object is no object, or the member is
// missing or no string.
std::string Text(const Json& object, const char* name);

// True only when the member is the JSON literal true.
bool Flag(const Json& object, const char* name);

// The member when it is of the given kind; otherwise an empty value of that kind.
const Json& Member(const Json& object, const char* name, Kind kind);

// Copies text into a fixed field, cut to the field's size less one byte (possibly inside
// a double-byte character) and zero-filled behind it.
template <std::size_t N>
void CopyToField(char (&field)[N], std::string_view text)
{
    static_assert(N > 0);
    const std::size_t length = std::min(text.size(), N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), length);
}

} // namespace ReplyJson

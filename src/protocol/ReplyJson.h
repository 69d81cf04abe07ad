#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The reading rules that every server reply document shares: exactly one value of the
// expected kind, no member named twice in one object, no escapes beyond JSON's own.
// Documents and every text taken out of them are UTF-8.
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

// The document in text; none when text is empty, too long, unreadable (ill-formed UTF-8
// included) or not of the given kind. Throws nothing.
std::optional<Json> Read(std::string_view text, Kind kind);

// value written out as compact JSON.
std::string Write(const Json& value);

// The member `name` of object; empty when object is no object, or the member is missing
// or no string.
std::string Text(const Json& object, const char* name);

// The same, or nothing when the text is longer than limit bytes: a value is taken whole
// or not at all.
std::optional<std::string> Text(const Json& object, const char* name, std::size_t limit);

// True only when the member is the JSON literal true.
bool Flag(const Json& object, const char* name);

// The member when it is of the given kind; otherwise an empty value of that kind.
const Json& Member(const Json& object, const char* name, Kind kind);

} // namespace ReplyJson

#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the settings of a config document (UTF-8 JSON object) to pairs as key 1,
// value 1, key 2, value 2, ... in document order; a JSON number reads as its JSON text
// ("60", "1.5"), any other value that is no JSON string as empty text. False when text is
// empty or not a readable object.
bool ParseConfigPairs(std::string_view text, std::vector<std::string>& pairs);

#pragma once

#include <string>
#include <vector>

// Appends the settings of a config document (GBK JSON object) to pairs as key 1, value 1,
// key 2, value 2, ... in document order; a JSON number reads as its JSON text ("60",
// "1.5"), any other value that is no JSON string as empty text. False when text is absent, empty or not a readable object.
bool ParseConfigPairs(const char* text, std::vector<std::string>& pairs);

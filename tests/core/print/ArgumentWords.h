#pragma once

#include <string>
#include <vector>

// Arguments that a shell or a command-line parser would change, which must reach a started
// program exactly as given.
inline const std::vector<std::string> kArgumentWords = {
    "two words", "it's", "\"quoted\"", "$HOME", "%PATH%", "a;b|c&d", "*", "", "-x",
    "C:\\Program Files\\", "a\\\\\"b", "\\\\server\\share", "\xB1\xEA\xC7\xA9\x81\x5C",
};

#pragma once

#include <string>
#include <string_view>

// text (code page 936) in double quotes as a Windows program's argument parser
// (CommandLineToArgvW) reads it back unchanged: a quote inside is escaped, and backslashes
// that would escape a quote are doubled.
std::string QuoteWindowsArgument(std::string_view text);

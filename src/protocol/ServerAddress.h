#pragma once

#include <string>

// An address the server handed out, as the client's own HTTP requests carry it: in the
// ANSI code page (GBK), whose bytes the server reads its paths in, wherever GBK can store
// the address; otherwise as it stands, in UTF-8, rather than with '?' in the place of what
// GBK lacks.
std::string ServerAddress(const std::string& utf8);

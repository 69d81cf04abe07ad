/*
 * Converts when the code page can hold the address exactly, else returns it unchanged.
 */
#include "protocol/ServerAddress.h"

#include "config/ExactAnsi.h"

std::string ServerAddress(const std::string& utf8) { return ExactAnsi::FromUtf8(utf8).value_or(utf8); }

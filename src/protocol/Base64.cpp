/*
 * Passes the bytes to Base64Text and returns its result.
 */
#include "protocol/Base64.h"

#include "platform/Base64Text.h"

std::string CBase64::Encode(std::string_view bytes)
{
    return Base64Text::Encode(bytes);
}

#pragma once

#include <cstddef>

// The longest values the client takes from a reply. A longer value is refused where it
// comes in, never cut: a cut address or session id would point somewhere else.
namespace ReplyLimits {

// Page, picture, icon and package addresses; print jobs take addresses as long.
inline constexpr std::size_t kMaxAddressBytes = 4096;

// Session ids, codes, identifiers, types, hot keys and version numbers.
inline constexpr std::size_t kMaxNameBytes = 1024;

// Texts for the user: remarks, captions, notice titles and contents.
inline constexpr std::size_t kMaxMessageBytes = 64 * 1024;

} // namespace ReplyLimits

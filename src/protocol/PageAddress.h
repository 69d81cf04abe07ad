#pragma once

#include <string>
#include <string_view>

// Query fields joined to a page address as a browser sends what is typed into it.
namespace PageAddress {

// The UTF-8 text for a query value: letters, digits and "-._~" pass, every other byte
// becomes "%XX" (a space "%20"), so "&", "#", "%" and "+" arrive as typed.
std::string EncodeQueryValue(std::string_view text);

// address with name=value (value encoded) added to its query: after "&" when the address
// holds a query already, after "?" otherwise. A fragment ("#...") stays last, where the
// browser keeps it to itself.
std::string WithQueryField(std::string_view address, std::string_view name, std::string_view value);

} // namespace PageAddress

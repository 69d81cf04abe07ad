#pragma once

#include <string>
#include <string_view>

// An address as the support log may hold it: scheme, host, port and path, without the
// user name and password, the query (where the session id goes) and the fragment.
std::string LoggedAddress(std::string_view url);

// Only the host of an address (and its port when it has one); empty when it has none.
std::string LoggedHost(std::string_view url);

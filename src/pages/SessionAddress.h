#pragma once

#include <string>

// The address (UTF-8) with the session id joined to its query when it belongs to an origin
// the server named; any other site gets the address unchanged, since the id would let it
// act as the user.
std::string WithSessionId(const std::string& address);

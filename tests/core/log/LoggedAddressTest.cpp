// What of an address the support log keeps: never the session id, the query, the fragment
// or a user name and password.
#include "log/LoggedAddress.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* url;
    const char* address;
    const char* host;
};

class LoggedAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LoggedAddressTest, KeepsNoQueryFragmentOrCredentials)
{
    EXPECT_EQ(LoggedAddress(GetParam().url), GetParam().address);
    EXPECT_EQ(LoggedHost(GetParam().url), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LoggedAddressTest,
    ::testing::Values(
        AddressCase{"http://erp.example.com/cbs/label.php?id=7&sid=S3CR3T", "http://erp.example.com/cbs/label.php",
                    "erp.example.com"},
        AddressCase{"https://erp.example.com:8443/a/b#sid=S3CR3T", "https://erp.example.com:8443/a/b",
                    "erp.example.com:8443"},
        AddressCase{"https://clerk:pa55@erp.example.com/x?sid=1", "https://erp.example.com/x", "erp.example.com"},
        AddressCase{"http://127.0.0.1:8765?sid=1", "http://127.0.0.1:8765", "127.0.0.1:8765"},
        AddressCase{"/cbs/upload.php?sid=1", "/cbs/upload.php", ""},
        AddressCase{"label.pdf?x=1://y", "label.pdf", ""},
        AddressCase{"", "", ""}));

} // namespace

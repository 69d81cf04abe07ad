/*
 * Drives the two PageAddress functions with tables of literal input and expected output. One
 * parameterized suite covers WithQueryField twice: first where the field goes in the address, then
 * how its value is encoded. The byte rules of EncodeQueryValue are then checked directly.
 */
#include "protocol/PageAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Joined {
    std::string address;
    std::string name;
    std::string value;
    std::string result;
};

// Prints the case as one quoted text, so the empty address with value 1 shows as " + 1" in a
// failure message.
void PrintTo(const Joined& c, std::ostream* out) { *out << ::testing::PrintToString(c.address + " + " + c.value); }

class QueryFieldJoins : public ::testing::TestWithParam<Joined> {};

TEST_P(QueryFieldJoins, OnceIntoTheQueryBeforeTheFragment)
{
    EXPECT_EQ(PageAddress::WithQueryField(GetParam().address, GetParam().name, GetParam().value), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Addresses, QueryFieldJoins, ::testing::Values(
    Joined{"http://h/p", "sid", "S1", "http://h/p?sid=S1"},
    Joined{"http://h/p?id=1", "sid", "S1", "http://h/p?id=1&sid=S1"},
    Joined{"http://h/p?", "sid", "S1", "http://h/p?sid=S1"},
    Joined{"http://h/p?id=1&", "sid", "S1", "http://h/p?id=1&sid=S1"},
    Joined{"http://h/p#top", "sid", "S1", "http://h/p?sid=S1#top"},
    Joined{"http://h/p?id=1#top", "sid", "S1", "http://h/p?id=1&sid=S1#top"},
    // A "?" inside the fragment is the fragment's own.
    Joined{"http://h/p#a?b", "sid", "S1", "http://h/p?sid=S1#a?b"},
    Joined{"http://h/p?id=1#a#b", "sid", "S1", "http://h/p?id=1&sid=S1#a#b"},
    Joined{"", "q", "1", "?q=1"},
    Joined{"http://h/p", "q", "", "http://h/p?q="}));

// What each search text becomes: the server's query reading gives the text back exactly.
INSTANTIATE_TEST_SUITE_P(SearchTexts, QueryFieldJoins, ::testing::Values(
    Joined{"http://h/query.php", "q", "12#3", "http://h/query.php?q=12%233"},
    Joined{"http://h/query.php", "q", "a&b", "http://h/query.php?q=a%26b"},
    Joined{"http://h/query.php", "q", "运单 1", "http://h/query.php?q=%E8%BF%90%E5%8D%95%201"},
    Joined{"http://h/query.php", "q", "100%", "http://h/query.php?q=100%25"},
    Joined{"http://h/query.php", "q", "a+b=c?", "http://h/query.php?q=a%2Bb%3Dc%3F"},
    Joined{"http://h/query.php?kind=2", "q", "x/y", "http://h/query.php?kind=2&q=x%2Fy"}));

TEST(QueryValue, UnreservedCharactersPassAndEveryOtherByteIsEncoded)
{
    EXPECT_EQ(PageAddress::EncodeQueryValue("AZaz09-._~"), "AZaz09-._~");
    // The explicit length 4 is needed: made from the bare literal, the string would end at its
    // leading zero byte and be empty.
    EXPECT_EQ(PageAddress::EncodeQueryValue(std::string("\0\x7F\x80\xFF", 4)), "%00%7F%80%FF");
    // Encoding uses upper-case hex digits, and a space becomes %20 rather than a plus sign.
    EXPECT_EQ(PageAddress::EncodeQueryValue(" !\"'()*,;:@[]\\"), "%20%21%22%27%28%29%2A%2C%3B%3A%40%5B%5D%5C");
}

} // namespace

// Update package signatures made by the openssl command line as a release makes them
// (tests/core/make_signature_fixtures.sh), checked by the system's cryptography: every
// system gives the same answer for every key it can check, and refuses the kinds of key
// its cryptography lacks (SIGNATURE_KEYS_REFUSED).
#include "platform/SignatureCheck.h"
#include "update/PackageSignature.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

namespace {

std::string FixturePath(const std::string& name) { return std::string(SIGNATURE_FIXTURE_DIR) + "/" + name; }
std::string Fixture(const std::string& name) { return TestFolder::Read(FixturePath(name)); }

bool IsRefusedHere(const std::string& kind)
{
    // The macro must be a string literal, as it is joined to its neighbours at compile time. The
    // spaces make the search match whole words: in a list "ec384 ed25519", " ec384 " is found at
    // the very start, while " ec38 " is not found.
    const std::string refused = " " SIGNATURE_KEYS_REFUSED " ";
    return refused.find(" " + kind + " ") != std::string::npos;
}

// The three inputs of SignatureCheck::Verify as raw bytes, so that a case can alter one and leave
// the others genuine.
struct Checked {
    std::string key;
    std::string message;
    std::string signature;
};

// make builds its input afresh for the kind of key it is given, so one case serves every kind.
// valid is the verdict where that kind is supported.
struct SignatureCase {
    const char* name;
    std::function<Checked(const std::string& kind)> make;
    bool valid;
};

// The starting point of every case: the key and signature of one kind over the same package. The
// other cases change a single member, which ties the refusal to that change.
Checked Genuine(const std::string& kind) { return {Fixture(kind + ".pem"), Fixture("package"), Fixture(kind + ".sig")}; }

const SignatureCase kCases[] = {
    {"SignerOverTheExactBytes", Genuine, true},
    {"OneByteChanged",
     [](const std::string& kind) {
         Checked c = Genuine(kind);
         // Flips the lowest bit of the middle byte; the length stays, so only the content can give
         // it away.
         c.message[c.message.size() / 2] ^= 1;
         return c;
     },
     false},
    {"OneByteMore",
     [](const std::string& kind) {
         Checked c = Genuine(kind);
         c.message += '\n';
         return c;
     },
     false},
    {"AnotherKeysSignature",
     [](const std::string& kind) {
         Checked c = Genuine(kind);
         c.signature = Fixture(kind + "-other.sig");
         return c;
     },
     false},
    {"DamagedSignature",
     [](const std::string& kind) {
         Checked c = Genuine(kind);
         // One flipped bit in the last byte leaves the signature at its full length, unlike the
         // next case.
         c.signature.back() ^= 0x40;
         return c;
     },
     false},
    {"SignatureCutShort",
     [](const std::string& kind) {
         Checked c = Genuine(kind);
         c.signature.pop_back();
         return c;
     },
     false},
    {"EmptySignature",
     [](const std::string& kind) {
         Checked c = Genuine(kind);
         c.signature.clear();
         return c;
     },
     false},
    {"KeyOfAnotherKind",
     [](const std::string& kind) {
         Checked c = Genuine(kind);
         // An RSA signature meets an EC key and the others meet the RSA key, so key and signature
         // never match in kind.
         c.key = Fixture(kind == "rsa" ? "ec256.pem" : "rsa.pem");
         return c;
     },
     false},
};

class SignatureVerdict : public ::testing::TestWithParam<std::tuple<const char*, SignatureCase>> {};

TEST_P(SignatureVerdict, SameVerdictOnEverySystem)
{
    const std::string kind = std::get<0>(GetParam());
    const SignatureCase& c = std::get<1>(GetParam());
    const Checked checked = c.make(kind);
    // A kind refused here must give false even for the genuine input. An exception would fail the
    // test as well.
    EXPECT_EQ(SignatureCheck::Verify(checked.key, checked.message, checked.signature), c.valid && !IsRefusedHere(kind));
}

// Four kinds by eight cases make 32 tests, with names such as "rsa_OneByteMore".
INSTANTIATE_TEST_SUITE_P(Keys, SignatureVerdict,
    ::testing::Combine(::testing::Values("rsa", "ec256", "ec384", "ed25519"), ::testing::ValuesIn(kCases)),
    [](const auto& info) { return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

// DER stores the two numbers of an ECDSA signature without spare leading zeros, so one of them can
// be shorter than the key. Cryptography that expects both at full width needs the zeros put back.
TEST(SignatureCheck, EcdsaNumberShorterThanTheKeyIsPaddedNotRefused)
{
    EXPECT_TRUE(SignatureCheck::Verify(Fixture("ec256.pem"), Fixture("package"), Fixture("ec256-short.sig")));
}

TEST(SignatureCheck, UnusableKeysRefuseEverything)
{
    const std::string package = Fixture("package");
    const std::string signature = Fixture("rsa.sig");
    // In turn: no key, a PEM frame around base64 that is no key, a frame around characters outside
    // base64, a key cut off after 200 bytes, and a signature in the key's place. Package and
    // signature belong together, so the key is what must cause the refusal.
    for (const std::string& key : {std::string(),
                                   std::string("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"),
                                   std::string("-----BEGIN PUBLIC KEY-----\n%%%%\n-----END PUBLIC KEY-----\n"),
                                   Fixture("rsa.pem").substr(0, 200), Fixture("rsa.sig")})
        EXPECT_FALSE(SignatureCheck::Verify(key, package, signature)) << key;
}

// The parameter is the kind of key. GoogleTest sets it before it constructs the fixture, which is
// why the members can already use GetParam.
class ReleaseSignature : public ::testing::TestWithParam<const char*> {
protected:
    bool Verify(const std::string& package, const std::string& version, const std::string& signature) const
    {
        return PackageSignature::Verify(package, version, FixturePath(signature), FixturePath(GetParam() + std::string(".pem")));
    }
    const std::string m_kind = GetParam();
    const std::string m_package = Fixture("package");
};

TEST_P(ReleaseSignature, CoversThePackageAsTheVersionItIsOfferedAs)
{
    const std::string release = m_kind + "-release.sig";
    EXPECT_EQ(Verify(m_package, "1.17.10121", release), !IsRefusedHere(m_kind));
    // The signed text begins with the version, so the same bytes offered as 1.17.10122 give
    // another text and the release signature no longer fits.
    EXPECT_FALSE(Verify(m_package, "1.17.10122", release));
    EXPECT_FALSE(Verify(m_package + "x", "1.17.10121", release));
    // This signature covers the bare package, without the version and digest lines, and so does
    // not count as a release signature.
    EXPECT_FALSE(Verify(m_package, "1.17.10121", m_kind + ".sig"));
    EXPECT_FALSE(Verify(m_package, "1.17.10121", "none.sig"));
}

INSTANTIATE_TEST_SUITE_P(Keys, ReleaseSignature, ::testing::Values("rsa", "ec256", "ec384", "ed25519"));

} // namespace

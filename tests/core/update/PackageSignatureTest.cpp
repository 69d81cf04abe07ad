/*
 * Checks that an update package is accepted only with a signature by the expected key over its
 * version and exact bytes. SetUp leaves a valid set of key file and signature file in a folder of
 * its own, and each test then spoils one part and expects Verify to fail. The whole set of
 * parameterized tests runs once for each key type.
 */
#include "TestSigner.h"
#include "update/PackageSignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PackageSignatureTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's files.
        m_folder = fs::temp_directory_path() / ("velmo-signature-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_signer.WritePublicKey(Path("signer.pem"));
        // What is signed is the short text of version and digest, not the package itself.
        TestSigner::WriteFile(Path("setup.sh.sig"), m_signer.Sign(PackageSignature::SignedText(kVersion, m_package)));
    }

    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const char* name) const { return (m_folder / name).string(); }

    bool Verify(std::string_view package, std::string_view version = kVersion) const
    {
        return PackageSignature::Verify(package, version, Path("setup.sh.sig"), Path("signer.pem"));
    }
    bool Verify() const { return Verify(m_package); }

    static constexpr std::string_view kVersion = "1.17.10121";
    fs::path m_folder;
    TestSigner m_signer{GetParam()};
    // The zero byte before "tail" shows that the package is handled by length and not as a C
    // string.
    std::string m_package = std::string("#!/bin/sh\necho update\n") + std::string(100000, 'x') + '\0' + "tail";
};

TEST_P(PackageSignatureTest, SignatureOfTheSignerOverVersionAndExactBytesPasses) { EXPECT_TRUE(Verify()); }

TEST(PackageSignedText, IsTheVersionAndTheDigestOnLinesOfTheirOwn)
{
    // The second line is the SHA-256 of "abc" in lowercase hex.
    EXPECT_EQ(PackageSignature::SignedText("1.17.10121", "abc"),
              "1.17.10121\nba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
}

TEST_P(PackageSignatureTest, ChangedPackageFails)
{
    std::string changed = m_package;
    // Flips one bit in the middle of the long run, turning an 'x' into a 'y'; the size stays the
    // same.
    changed[changed.size() / 2] ^= 1;
    EXPECT_FALSE(Verify(changed));
    EXPECT_FALSE(Verify(m_package + "\n"));
}

// A package signed for one version cannot be offered as another, nor one signed without
// its version.
TEST_P(PackageSignatureTest, OtherVersionOrNoVersionFails)
{
    // Covers a later version, a shortened one, none, and one with an extra newline, the character
    // that separates the lines of the signed text.
    for (const std::string_view version : {"1.17.10122", "1.17.1012", "", "1.17.10121\n"})
        EXPECT_FALSE(Verify(m_package, version)) << version;
    TestSigner::WriteFile(Path("setup.sh.sig"), m_signer.Sign(m_package));
    EXPECT_FALSE(Verify());
}

TEST_P(PackageSignatureTest, SignatureOfAnotherKeyFails)
{
    // Same key type but a signer of its own, so only the key differs.
    TestSigner other(GetParam());
    TestSigner::WriteFile(Path("setup.sh.sig"), other.Sign(PackageSignature::SignedText(kVersion, m_package)));
    EXPECT_FALSE(Verify());
}

TEST_P(PackageSignatureTest, DamagedEmptyOrMissingSignatureFails)
{
    std::string damaged = m_signer.Sign(PackageSignature::SignedText(kVersion, m_package));
    damaged[damaged.size() - 1] ^= 0x40;
    TestSigner::WriteFile(Path("setup.sh.sig"), damaged);
    EXPECT_FALSE(Verify());
    TestSigner::WriteFile(Path("setup.sh.sig"), "");
    EXPECT_FALSE(Verify());
    // Far longer than a signature of these key types.
    TestSigner::WriteFile(Path("setup.sh.sig"), std::string(70000, 'a'));
    EXPECT_FALSE(Verify());
    fs::remove(Path("setup.sh.sig"));
    EXPECT_FALSE(Verify());
}

TEST_P(PackageSignatureTest, MissingOrUnreadableKeyFails)
{
    // The signature from SetUp is still valid here, so the key alone decides.
    EXPECT_FALSE(PackageSignature::Verify(m_package, kVersion, Path("setup.sh.sig"), ""));
    EXPECT_FALSE(PackageSignature::Verify(m_package, kVersion, Path("setup.sh.sig"), Path("none.pem")));
    // Proper PEM framing around content that is no key.
    TestSigner::WriteFile(Path("signer.pem"), "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    EXPECT_FALSE(Verify());
}

INSTANTIATE_TEST_SUITE_P(Keys, PackageSignatureTest, testing::Values("RSA", "EC", "ED25519"));

} // namespace

/*
 * Checks PackageSignature::Verify against a package, a separate signature and a PEM public key
 * held as files in a scratch folder, once for each of the key types RSA, EC and ED25519. SetUp
 * writes a set that passes; each failing case then overwrites or removes one of the files, or
 * names another path, and expects false. The files are written anew before each test, so no case
 * depends on what another one left behind.
 */
#include "TestSigner.h"
#include "login/PackageSignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PackageSignatureTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("velmo-signature-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_signer.WritePublicKey(Path("signer.pem"));
        TestSigner::WriteFile(Path("setup.sh"), m_package);
        TestSigner::WriteFile(Path("setup.sh.sig"), m_signer.Sign(m_package));
    }

    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const char* name) const { return (m_folder / name).string(); }

    bool Verify() const { return PackageSignature::Verify(Path("setup.sh"), Path("setup.sh.sig"), Path("signer.pem")); }

    fs::path m_folder;
    TestSigner m_signer{GetParam()};
    // 100,027 bytes with a NUL before the last four, so a check that read one small block or
    // stopped at a NUL would miss part of the package. The NUL is appended as a char because a
    // string literal would end there.
    std::string m_package = std::string("#!/bin/sh\necho update\n") + std::string(100000, 'x') + '\0' + "tail";
};

TEST_P(PackageSignatureTest, SignatureOfTheSignerOverTheExactBytesPasses) { EXPECT_TRUE(Verify()); }

TEST_P(PackageSignatureTest, ChangedPackageFails)
{
    std::string changed = m_package;
    // Byte 50,013 lies in the run of x, so one flipped bit turns it into y and leaves the length
    // as it was.
    changed[changed.size() / 2] ^= 1;
    TestSigner::WriteFile(Path("setup.sh"), changed);
    EXPECT_FALSE(Verify());
    TestSigner::WriteFile(Path("setup.sh"), m_package + "\n");
    EXPECT_FALSE(Verify());
}

TEST_P(PackageSignatureTest, SignatureOfAnotherKeyFails)
{
    TestSigner other(GetParam());
    TestSigner::WriteFile(Path("setup.sh.sig"), other.Sign(m_package));
    EXPECT_FALSE(Verify());
}

TEST_P(PackageSignatureTest, DamagedEmptyOrMissingSignatureFails)
{
    std::string damaged = m_signer.Sign(m_package);
    damaged[damaged.size() - 1] ^= 0x40;
    TestSigner::WriteFile(Path("setup.sh.sig"), damaged);
    EXPECT_FALSE(Verify());
    TestSigner::WriteFile(Path("setup.sh.sig"), "");
    EXPECT_FALSE(Verify());
    TestSigner::WriteFile(Path("setup.sh.sig"), std::string(70000, 'a'));
    EXPECT_FALSE(Verify());
    fs::remove(Path("setup.sh.sig"));
    EXPECT_FALSE(Verify());
}

TEST_P(PackageSignatureTest, MissingOrUnreadableKeyFails)
{
    EXPECT_FALSE(PackageSignature::Verify(Path("setup.sh"), Path("setup.sh.sig"), ""));
    EXPECT_FALSE(PackageSignature::Verify(Path("setup.sh"), Path("setup.sh.sig"), Path("none.pem")));
    TestSigner::WriteFile(Path("signer.pem"), "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    EXPECT_FALSE(Verify());
    EXPECT_FALSE(PackageSignature::Verify(Path("none.sh"), Path("setup.sh.sig"), Path("signer.pem")));
}

INSTANTIATE_TEST_SUITE_P(Keys, PackageSignatureTest, testing::Values("RSA", "EC", "ED25519"));

} // namespace

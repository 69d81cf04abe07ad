/*
 * Checks CertificateChainVerifies against PEM fixtures, which Der turns into the DER strings that
 * the function takes. One table varies the chain, the host and the authority file around a
 * combination that verifies, so that a refused row differs from a good one in little. A second
 * test puts damaged bytes first alone and then behind a good certificate.
 */
#include "platform/CertificateChain.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kFolder = CERTIFICATE_FIXTURE_DIR;

// The DER form of the PEM certificate NAME.pem of the fixtures.
std::string Der(const std::string& name)
{
    std::FILE* file = std::fopen((kFolder + "/" + name + ".pem").c_str(), "r");
    // A fixture that cannot be opened or parsed gives an empty string, which the chain table
    // asserts against.
    if (!file)
        return {};
    X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    unsigned char* bytes = nullptr;
    // With bytes null, i2d_X509 allocates the buffer itself, so it has to go back through
    // OPENSSL_free once copied.
    const int length = certificate ? i2d_X509(certificate, &bytes) : 0;
    std::string der = length > 0 ? std::string(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(length)) : "";
    OPENSSL_free(bytes);
    X509_free(certificate);
    return der;
}

// caFile is relative to kFolder, while host is passed on as it stands.
struct ChainCase {
    const char* what;
    std::vector<std::string> chain; // fixture names, the server's own first
    const char* host;
    const char* caFile;
    bool verifies;
};

TEST(CertificateChainTest, OnlyAChainToTheConfiguredAuthorityForThisHostVerifies)
{
    const ChainCase cases[] = {
        {"issued by the authority, by address", {"server"}, "127.0.0.1", "ca.pem", true},
        {"issued by the authority, by name", {"server"}, "localhost", "ca.pem", true},
        {"through an intermediate the server sends", {"leaf", "intermediate"}, "127.0.0.1", "ca.pem", true},
        {"another authority's file", {"server"}, "127.0.0.1", "other-ca.pem", false},
        {"a host the certificate does not name", {"server"}, "erp.example", "ca.pem", false},
        {"another address", {"server"}, "127.0.0.2", "ca.pem", false},
        {"a name that only starts like one it names", {"server"}, "localhost.example", "ca.pem", false},
        {"an intermediate left out", {"leaf"}, "127.0.0.1", "ca.pem", false},
        {"an authority presented as the server", {"ca"}, "127.0.0.1", "ca.pem", false},
        {"an intermediate presented as the server", {"intermediate", "leaf"}, "127.0.0.1", "ca.pem", false},
        {"no authority file", {"server"}, "127.0.0.1", "missing.pem", false},
        {"an authority file that holds no certificate", {"server"}, "127.0.0.1", "server-key.pem", false},
        {"no chain", {}, "127.0.0.1", "ca.pem", false},
        {"no host", {"server"}, "", "ca.pem", false},
    };
    for (const ChainCase& c : cases) {
        std::vector<std::string> chain;
        for (const std::string& name : c.chain) {
            chain.push_back(Der(name));
            // Without this stop, a missing fixture would let the rows that expect a refusal pass
            // for the wrong reason.
            ASSERT_FALSE(chain.back().empty()) << name;
        }
        EXPECT_EQ(CertificateChainVerifies(chain, c.host, kFolder + "/" + c.caFile), c.verifies) << c.what;
    }
}

TEST(CertificateChainTest, BytesThatAreNoCertificateNeverVerify)
{
    const std::string server = Der("server");
    // Nothing, plain text, a certificate cut in half, and a whole one with a single byte too many.
    const std::string cases[] = {"", "not a certificate", server.substr(0, server.size() / 2), server + "x"};
    for (const std::string& der : cases) {
        EXPECT_FALSE(CertificateChainVerifies({der}, "127.0.0.1", kFolder + "/ca.pem")) << der.size();
        // The server certificate verifies alone in the table above, so here the refusal comes from
        // the second entry.
        EXPECT_FALSE(CertificateChainVerifies({server, der}, "127.0.0.1", kFolder + "/ca.pem")) << der.size();
    }
}

} // namespace

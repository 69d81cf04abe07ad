/*
 * Checks a server's chain against the authorities of one file with OpenSSL; the Windows build
 * answers false. The first certificate is decoded as the server's and the others as material for
 * building the path, then a verification context gets the purpose and the host before the verdict.
 * Empty input, an undecodable certificate or an unusable authority file ends in false.
 */
#include "platform/CertificateChain.h"

#ifndef _WIN32
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>
#endif

#ifdef _WIN32

// Chromium checks pages against the Windows store, where a company installs its authority;
// no second check is made here.
bool CertificateChainVerifies(const std::vector<std::string>&, const std::string&, const std::string&) { return false; }

#else

namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, X509Free>;

struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct ContextFree {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
// Frees the certificates in the stack along with the stack, so whatever is pushed must be owned by
// the stack alone.
struct StackFree {
    void operator()(STACK_OF(X509)* stack) const { sk_X509_pop_free(stack, X509_free); }
};

Certificate FromDer(const std::string& der)
{
    // d2i_X509 moves this pointer past what it has read, hence the separate copy and the
    // comparison with end.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    const unsigned char* end = bytes + der.size();
    Certificate certificate(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
    // Trailing bytes mean the text was not one certificate.
    return bytes == end ? std::move(certificate) : Certificate();
}

} // namespace

bool CertificateChainVerifies(const std::vector<std::string>& derChain, const std::string& host,
                              const std::string& caFile)
{
    if (derChain.empty() || host.empty() || caFile.empty())
        return false;
    const Certificate server = FromDer(derChain.front());
    const std::unique_ptr<STACK_OF(X509), StackFree> intermediates(sk_X509_new_null());
    if (!server || !intermediates)
        return false;
    for (std::size_t i = 1; i < derChain.size(); ++i) {
        Certificate intermediate = FromDer(derChain[i]);
        if (!intermediate || !sk_X509_push(intermediates.get(), intermediate.get()))
            return false;
        // The stack owns the certificate only after a successful push. Releasing earlier would
        // leak it on failure; not releasing would free it twice.
        intermediate.release();
    }
    // A new store is empty, so only the authorities loaded from caFile count as anchors, not the
    // system's. The context declared below borrows store, server and stack, and is destroyed
    // before them.
    const std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    if (!store || X509_STORE_load_file(store.get(), caFile.c_str()) != 1)
        return false;
    const std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), server.get(), intermediates.get()) != 1)
        return false;
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    // A host that does not parse as an IP address makes this call fail and is then set as a DNS
    // name. The flag lets a wildcard stand only for a whole label, not for part of one.
    if (X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) != 1) {
        X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size()) != 1)
            return false;
    }
    // Errors may come back as negative numbers, which would pass a plain truth test.
    return X509_verify_cert(context.get()) == 1;
}

#endif

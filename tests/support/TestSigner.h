/*
 * Generates a key pair in memory through OpenSSL and keeps it with the digest that suits its
 * algorithm, so that the public key written out and the signatures made belong together. The
 * constructor settles both, and signing and writing the key only read them, so one object can sign
 * many contents. OpenSSL failures are thrown as runtime_error, while WriteFile reports none.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A signing key made for one test and never stored: writes its public half as PEM and
// signs files the way a release would ("openssl dgst -sha256 -sign" for RSA and EC,
// the plain message for Ed25519).
class TestSigner {
public:
    // algorithm: "RSA", "EC" or "ED25519".
    explicit TestSigner(const std::string& algorithm)
    {
        // The arguments after the type are variadic: RSA takes its bit count, which is read as a
        // size_t and so needs the cast, and EC takes a curve name.
        if (algorithm == "RSA")
            m_key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048)));
        else if (algorithm == "EC")
            m_key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
        else
            m_key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm.c_str()));
        // An algorithm name OpenSSL does not know ends here too.
        if (!m_key)
            throw std::runtime_error("no key for " + algorithm);
        // Ed25519 does its own hashing, and OpenSSL refuses a separate digest for it.
        m_digest = algorithm == "ED25519" ? nullptr : EVP_sha256();
    }

    void WritePublicKey(const std::string& path) const
    {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "w"), &BIO_free);
        if (!bio || PEM_write_bio_PUBKEY(bio.get(), m_key.get()) != 1)
            throw std::runtime_error("cannot write " + path);
    }

    std::string Sign(const std::string& content) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        size_t length = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(content.data());
        // With no buffer, EVP_DigestSign only reports the greatest length a signature can have;
        // the call further down signs. The one-shot form is needed because Ed25519 has no
        // piecewise update.
        if (!context || EVP_DigestSignInit(context.get(), nullptr, m_digest, nullptr, m_key.get()) != 1
            || EVP_DigestSign(context.get(), nullptr, &length, data, content.size()) != 1)
            throw std::runtime_error("cannot sign");
        std::string signature(length, '\0');
        if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                           content.size()) != 1)
            throw std::runtime_error("cannot sign");
        // An EC signature is DER-encoded and varies in length: for P-256 the bound is 72 bytes,
        // and a signature of 70 would otherwise keep two zero bytes at its end.
        signature.resize(length);
        return signature;
    }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, &EVP_PKEY_free};
    const EVP_MD* m_digest = nullptr;
};

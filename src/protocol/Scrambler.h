#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Scrambles the sensitive field values of a request (device identity, password) with the
// key and alphabet that the client shares with the server. Output: the value's Base64 text,
// each character shifted inside the alphabet by a key stream and the salt, then the salt
// character itself.
class CScrambler {
public:
    static constexpr std::size_t kKeyLength = 20;
    static constexpr std::size_t kAlphabetLength = 67;

    // A scrambler for usable settings on a system that has MD5; otherwise none, with error
    // set to a message for the user (UTF-8) that says what is missing or wrong.
    static std::optional<CScrambler> Create(std::string_view key, std::string_view alphabet, std::string& error);

    // Salt index for a scramble made now: drawn from a generator seeded with the current
    // time in whole seconds, so values scrambled within one second share the salt.
    static int SaltIndexNow();

    std::string Scramble(std::string_view value) const;
    // Deterministic form: saltIndex in [0, kAlphabetLength).
    std::string Scramble(std::string_view value, int saltIndex) const;

    char SaltCharacter(int saltIndex) const;
    const std::string& Alphabet() const { return m_alphabet; }

private:
    using KeyStreams = std::array<std::string, kAlphabetLength>;

    CScrambler(std::string_view alphabet, KeyStreams keyStreams);

    // The MD5 digest of key and salt as 32 lowercase hexadecimal digits; none when the
    // system withholds MD5 (an OpenSSL that allows only FIPS algorithms).
    static std::optional<std::string> KeyStream(std::string_view key, char salt);

    std::string m_alphabet;
    // One for each salt, made while the settings are checked.
    KeyStreams m_keyStreams;
};

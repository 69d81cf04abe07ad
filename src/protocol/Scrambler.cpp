/*
 * Turns a value into its Base64 text and moves each character along a 67-character alphabet by a
 * salted key stream. Create checks the settings and computes one MD5 key stream per salt, so a
 * later Scramble just looks its stream up and never meets a missing digest. The salt index selects
 * the stream and also adds to the shift. The salt character closes the output and, the alphabet's
 * characters being distinct, identifies that index.
 */
#include "protocol/Scrambler.h"

#include "platform/Digest.h"
#include "protocol/Base64.h"

#include <algorithm>
#include <ctime>
#include <random>
#include <stdexcept>

namespace {

// 65 characters, the padding '=' included, so a valid alphabet holds exactly two more.
constexpr std::string_view kBase64Characters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// Printable ASCII only: the settings live in a text file whose values are trimmed.
bool IsPrintableAscii(std::string_view text)
{
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

bool HasDistinctCharacters(std::string_view text)
{
    // Create tests for printable ASCII first, so the mask merges no two characters and just keeps
    // the index inside the array.
    bool seen[128] = {};
    for (const char c : text) {
        auto& flag = seen[static_cast<unsigned char>(c) & 0x7F];
        if (flag)
            return false;
        flag = true;
    }
    return true;
}

} // namespace

std::optional<CScrambler> CScrambler::Create(std::string_view key, std::string_view alphabet, std::string& error)
{
    if (key.empty() || alphabet.empty()) {
        error = "缺少通讯加密设置：请在 VelmoConfig.cfg 的 [Protocol] 节中填写 ScrambleKey 和 ScrambleAlphabet（须与服务器一致）。";
        return std::nullopt;
    }
    if (key.size() != kKeyLength || !IsPrintableAscii(key)) {
        error = "通讯加密设置有误：[Protocol] ScrambleKey 须为 20 个 ASCII 字符。";
        return std::nullopt;
    }
    // Scramble looks up each Base64 character without testing for a miss, so the alphabet must
    // hold them all.
    const bool coversBase64 = std::all_of(kBase64Characters.begin(), kBase64Characters.end(),
                                          [&](char c) { return alphabet.find(c) != std::string_view::npos; });
    if (alphabet.size() != kAlphabetLength || !IsPrintableAscii(alphabet) || !HasDistinctCharacters(alphabet)
        || !coversBase64) {
        error = "通讯加密设置有误：[Protocol] ScrambleAlphabet 须为 67 个互不相同的 ASCII 字符，并包含 Base64 的全部字符。";
        return std::nullopt;
    }
    KeyStreams keyStreams;
    for (std::size_t salt = 0; salt < kAlphabetLength; ++salt) {
        std::optional<std::string> stream = KeyStream(key, alphabet[salt]);
        if (!stream) {
            error = "无法登录：本机的加密库不提供 MD5 摘要（例如只允许 FIPS 算法的系统），通讯字段无法按服务器的要求加密。";
            return std::nullopt;
        }
        keyStreams[salt] = std::move(*stream);
    }
    error.clear();
    return CScrambler(alphabet, std::move(keyStreams));
}

CScrambler::CScrambler(std::string_view alphabet, KeyStreams keyStreams)
    : m_alphabet(alphabet)
    , m_keyStreams(std::move(keyStreams))
{
}

int CScrambler::SaltIndexNow()
{
    // A generator of its own: the process-wide rand() stays untouched.
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    // Falls in 0 to 66, the indexes that the alphabet and the key streams share.
    return static_cast<int>(generator() % kAlphabetLength);
}

std::string CScrambler::Scramble(std::string_view value) const
{
    return Scramble(value, SaltIndexNow());
}

char CScrambler::SaltCharacter(int saltIndex) const
{
    return m_alphabet[static_cast<std::size_t>(saltIndex)];
}

std::optional<std::string> CScrambler::KeyStream(std::string_view key, char salt)
{
    const std::string salted = std::string(key) + salt;
    Digest::Md5Value digest;
    try {
        digest = Digest::Md5(salted);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string stream;
    for (const unsigned char byte : digest) {
        // High half first: byte 0x3A gives "3a", and the 16 digest bytes give 32 characters.
        stream += kDigits[byte >> 4];
        stream += kDigits[byte & 0x0F];
    }
    return stream;
}

std::string CScrambler::Scramble(std::string_view value, int saltIndex) const
{
    const char salt = SaltCharacter(saltIndex);
    const std::string& stream = m_keyStreams[static_cast<std::size_t>(saltIndex)];
    const std::string base64 = CBase64::Encode(value);
    std::string out;
    out.reserve(base64.size() + 1);
    for (std::size_t i = 0; i < base64.size(); ++i) {
        const std::size_t position = m_alphabet.find(base64[i]);
        // The shift is the digit's character code, not its value: 'a' counts 97. With position 0
        // and salt index 5 that makes (0 + 97 + 5) % 67 = 35. The stream starts over after 32
        // characters.
        const auto shift = static_cast<unsigned char>(stream[i % stream.size()]);
        out += m_alphabet[(position + shift + static_cast<std::size_t>(saltIndex)) % kAlphabetLength];
    }
    out += salt;
    return out;
}

#include "platform/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace CodePage {

#ifdef _WIN32

namespace {

constexpr UINT kAnsiCodePage = 936;
constexpr char kDefaultString[] = {kDefaultChar, '\0'};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Decodes text strictly; false when it holds anything undecodable.
bool DecodeStrictly(UINT codePage, std::string_view text, std::u16string& out)
{
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    out.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size,
                               reinterpret_cast<wchar_t*>(out.data()), length)
        == length;
}

// Left to itself the system maps some undecodable bytes to characters of its own (0xFF of
// code page 936 to a private-use character, a broken UTF-8 sequence to U+FFFD) and lets a
// lead byte swallow the ASCII character after it. Instead every byte that starts no
// character becomes the default character, and decoding goes on with the next byte.
std::u16string ToUtf16(UINT codePage, std::string_view text)
{
    std::u16string out;
    if (text.empty() || DecodeStrictly(codePage, text, out))
        return out;
    const std::size_t longest = codePage == CP_UTF8 ? 4 : 2;
    std::u16string character;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        while (length <= longest && pos + length <= text.size()
               && !DecodeStrictly(codePage, text.substr(pos, length), character))
            ++length;
        if (length > longest || pos + length > text.size()) {
            out += static_cast<char16_t>(kDefaultChar);
            ++pos;
            continue;
        }
        out += character;
        pos += length;
    }
    return out;
}

// A lone surrogate is no character at all; code page 936 has none outside the Basic
// Multilingual Plane either, so there a pair is one character it cannot represent. Each
// becomes one default character (the system would write one for every unit).
std::u16string WithoutUnencodableSurrogates(std::u16string_view text, bool keepPairs)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
            out += unit;
            continue;
        }
        const bool pair = IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
        if (pair && keepPairs) {
            out += unit;
            out += text[i + 1];
        } else {
            out += static_cast<char16_t>(kDefaultChar);
        }
        if (pair)
            ++i;
    }
    return out;
}

// No best fit: what code page 936 lacks becomes the default character, never a look-alike
// ("a" for "\u00E2", "|" for "\u00A6") that a script or the server would read as something
// else.
std::string FromUtf16(UINT codePage, std::u16string_view text)
{
    if (text.empty())
        return {};
    const bool ansi = codePage == kAnsiCodePage;
    const std::u16string units = WithoutUnencodableSurrogates(text, !ansi);
    const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
    const int size = static_cast<int>(units.size());
    const DWORD flags = ansi ? WC_NO_BEST_FIT_CHARS : 0;
    const char* defaultChar = ansi ? kDefaultString : nullptr;
    const int length = WideCharToMultiByte(codePage, flags, wide, size, nullptr, 0, defaultChar, nullptr);
    std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(codePage, flags, wide, size, out.data(), length, defaultChar, nullptr);
    return out;
}

} // namespace

std::u16string AnsiToUtf16(std::string_view ansi) { return ToUtf16(kAnsiCodePage, ansi); }
std::string Utf16ToAnsi(std::u16string_view utf16) { return FromUtf16(kAnsiCodePage, utf16); }
std::u16string Utf8ToUtf16(std::string_view utf8) { return ToUtf16(CP_UTF8, utf8); }
std::string Utf16ToUtf8(std::u16string_view utf16) { return FromUtf16(CP_UTF8, utf16); }

#else

namespace {

// One converter per direction and thread: opening a converter costs far more than a short text.
class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts input; a character that cannot be converted (one byte, or one UTF-16 unit or
    // surrogate pair, or the rest when it is cut off) is replaced by `replacement` and skipped.
    std::string Run(std::string_view input, bool utf16Input, std::string_view replacement)
    {
        std::string out;
        if (m_handle == reinterpret_cast<iconv_t>(-1) || input.empty())
            return out;
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> buffer(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(m_handle, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
            if (result != static_cast<std::size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            out.append(replacement);
            const std::size_t skip = (errno == EILSEQ) ? std::min(BadCharSize(in, inLeft, utf16Input), inLeft) : inLeft;
            in += skip;
            inLeft -= skip;
        }
        return out;
    }

private:
    static std::size_t BadCharSize(const char* in, std::size_t left, bool utf16Input)
    {
        if (!utf16Input)
            return 1;
        const auto unit = [in](std::size_t i) {
            return static_cast<char16_t>(static_cast<unsigned char>(in[i]) | static_cast<unsigned char>(in[i + 1]) << 8);
        };
        if (left >= 4 && unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(2) >= 0xDC00 && unit(2) <= 0xDFFF)
            return 4;
        return 2;
    }

    iconv_t m_handle;
};

std::string Convert(const char* to, const char* from, std::string_view input, bool utf16Input,
                    std::string_view replacement)
{
    thread_local std::vector<std::pair<std::string, std::unique_ptr<Converter>>> converters;
    const std::string key = std::string(to) + '\n' + from;
    for (auto& [name, converter] : converters)
        if (name == key)
            return converter->Run(input, utf16Input, replacement);
    converters.emplace_back(key, std::make_unique<Converter>(to, from));
    return converters.back().second->Run(input, utf16Input, replacement);
}

std::string_view Bytes(std::u16string_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

std::u16string Units(const std::string& bytes)
{
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

constexpr char kAnsi[] = "CP936";
constexpr char kUtf16[] = "UTF-16LE";
constexpr char kUtf8[] = "UTF-8";
constexpr std::string_view kDefaultUtf16{"?\0", 2};

} // namespace

std::u16string AnsiToUtf16(std::string_view ansi)
{
    return Units(Convert(kUtf16, kAnsi, ansi, false, kDefaultUtf16));
}

std::string Utf16ToAnsi(std::u16string_view utf16)
{
    return Convert(kAnsi, kUtf16, Bytes(utf16), true, std::string_view(&kDefaultChar, 1));
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    return Units(Convert(kUtf16, kUtf8, utf8, false, kDefaultUtf16));
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    return Convert(kUtf8, kUtf16, Bytes(utf16), true, std::string_view(&kDefaultChar, 1));
}

#endif

std::string AnsiToUtf8(std::string_view ansi) { return Utf16ToUtf8(AnsiToUtf16(ansi)); }
std::string Utf8ToAnsi(std::string_view utf8) { return Utf16ToAnsi(Utf8ToUtf16(utf8)); }

} // namespace CodePage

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

std::u16string ToUtf16(UINT codePage, std::string_view text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(out.data()), length);
    return out;
}

std::string FromUtf16(UINT codePage, std::u16string_view text)
{
    if (text.empty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide, static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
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

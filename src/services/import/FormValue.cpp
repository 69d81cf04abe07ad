#include "services/import/FormValue.h"

#include "platform/CodePage.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace {

// Converted and encoded a piece at a time, so that a chunk of tens of megabytes never has
// its whole UTF-8 form beside the result. Pieces end after a line feed, which is never
// part of a double-byte character.
constexpr std::size_t kPieceSize = 1 << 16;

struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};

void AppendEncoded(std::string& out, std::string_view utf8)
{
    if (utf8.empty())
        return;
    // libcurl fails only for want of memory (or a piece beyond its length type, which a
    // sheet's cells cannot make).
    if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::bad_alloc();
    const std::unique_ptr<char, CurlFree> encoded(curl_easy_escape(nullptr, utf8.data(), static_cast<int>(utf8.size())));
    if (!encoded)
        throw std::bad_alloc();
    out += encoded.get();
}

} // namespace

namespace FormValue {

std::string Encode(std::string_view ansiText)
{
    std::string out;
    while (!ansiText.empty()) {
        std::size_t cut = std::min(ansiText.size(), kPieceSize);
        const std::size_t lineEnd = ansiText.find('\n', cut);
        cut = lineEnd == std::string_view::npos ? ansiText.size() : lineEnd + 1;
        AppendEncoded(out, CodePage::AnsiToUtf8(ansiText.substr(0, cut)));
        ansiText.remove_prefix(cut);
    }
    return out;
}

} // namespace FormValue

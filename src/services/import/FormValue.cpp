#include "services/import/FormValue.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace {

// Encoded a piece at a time, so that a chunk of tens of megabytes never has a second
// encoded copy, libcurl's, beside the result. Each byte is encoded on its own, so a piece
// may end anywhere, even inside a character.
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

std::string Encode(std::string_view utf8Text)
{
    std::string out;
    while (!utf8Text.empty()) {
        const std::size_t cut = std::min(utf8Text.size(), kPieceSize);
        AppendEncoded(out, utf8Text.substr(0, cut));
        utf8Text.remove_prefix(cut);
    }
    return out;
}

} // namespace FormValue

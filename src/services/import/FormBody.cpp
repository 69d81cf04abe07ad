#include "services/import/FormBody.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace {

// For each byte: its encoding in the first three bytes and their count in the fourth, so
// that one four-byte store writes it and the count says how far to go on.
constexpr std::array<std::uint32_t, 256> kEncodings = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::uint32_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        const std::array<char, 4> bytes = plain
            ? std::array<char, 4>{static_cast<char>(byte), 0, 0, 1}
            : std::array<char, 4>{'%', digits[byte >> 4], digits[byte & 0x0F], 3};
        table[byte] = std::bit_cast<std::uint32_t>(bytes);
    }
    return table;
}();

// How many of its bytes an encoding writes: its last byte.
constexpr std::size_t Count(std::uint32_t encoding)
{
    return static_cast<std::size_t>(std::bit_cast<std::array<char, 4>>(encoding)[3]);
}

// The longest encoding of a byte, and the fourth byte the store writes past it, which the
// next one overwrites.
constexpr std::size_t kMostPerByte = 3;
constexpr std::size_t kStoreSlack = 1;

} // namespace

char* CFormBody::Room(std::size_t count)
{
    if (!m_used.empty() && kBlockSize - m_used.back() >= count)
        return m_blocks[m_used.size() - 1].get() + m_used.back();
    if (m_blocks.size() == m_used.size())
        m_blocks.emplace_back(new char[kBlockSize]);
    m_used.push_back(0);
    return m_blocks[m_used.size() - 1].get();
}

void CFormBody::Append(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t left = m_used.empty() ? 0 : kBlockSize - m_used.back();
        const std::size_t piece = std::min(text.size(), left > 0 ? left : kBlockSize);
        std::memcpy(Room(piece), text.data(), piece);
        m_used.back() += piece;
        text.remove_prefix(piece);
    }
}

void CFormBody::AppendEncoded(std::string_view utf8Text)
{
    while (!utf8Text.empty()) {
        // As many bytes as the block surely has room for, or a block's worth.
        const std::size_t left = m_used.empty() ? 0 : kBlockSize - m_used.back();
        std::size_t piece = left > kStoreSlack ? (left - kStoreSlack) / kMostPerByte : 0;
        if (piece == 0)
            piece = (kBlockSize - kStoreSlack) / kMostPerByte;
        piece = std::min(piece, utf8Text.size());
        char* const start = Room(kMostPerByte * piece + kStoreSlack);
        char* at = start;
        for (const char c : utf8Text.substr(0, piece)) {
            const std::uint32_t encoding = kEncodings[static_cast<unsigned char>(c)];
            std::memcpy(at, &encoding, sizeof encoding);
            at += Count(encoding);
        }
        m_used.back() += static_cast<std::size_t>(at - start);
        utf8Text.remove_prefix(piece);
    }
}

void CFormBody::Clear() { m_used.clear(); }

std::size_t CFormBody::Size() const { return std::accumulate(m_used.begin(), m_used.end(), std::size_t(0)); }

std::vector<std::string_view> CFormBody::Pieces() const
{
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; i < m_used.size(); ++i)
        pieces.emplace_back(m_blocks[i].get(), m_used[i]);
    return pieces;
}

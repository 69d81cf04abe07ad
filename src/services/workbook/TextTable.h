#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Texts of a workbook in UTF-8, each with the width the workbook stored it in. 8-bit texts
// hold Latin-1 characters (the low bytes of UTF-16 units). A surrogate pair becomes the one
// character it stands for; a surrogate without its partner becomes U+FFFD.
class CTextTable {
public:
    // Each returns the text's index.
    std::uint32_t AddLatin1(const unsigned char* chars, std::size_t count);
    std::uint32_t AddUtf16Le(const unsigned char* bytes, std::size_t count);
    std::uint32_t Add(std::u16string_view units, bool wide);
    // A text already in UTF-8, kept as it is.
    std::uint32_t AddUtf8(std::string_view text, bool wide);
    // Room for count more texts, when a table says how many it holds.
    void Reserve(std::size_t count)
    {
        m_positions.reserve(m_positions.size() + count);
        m_wide.reserve(m_wide.size() + count);
    }

    // False once the texts outgrow what the table can index; the workbook is then refused.
    bool Ok() const { return m_ok; }
    std::size_t Count() const { return m_positions.size(); }
    std::string_view Text(std::uint32_t index) const { return TextAt(m_positions[index]); }
    bool IsWide(std::uint32_t index) const { return m_wide[index]; }
    // Where a text lies, for those who keep many references to texts: reading it from
    // there saves looking up the table's entry.
    std::uint32_t Position(std::uint32_t index) const { return m_positions[index]; }
    std::string_view TextAt(std::uint32_t position) const
    {
        const auto* at = reinterpret_cast<const unsigned char*>(m_blocks[position >> kBlockShift].get())
            + (position & kBlockMask);
        // A length of two bytes, or of four when the first has its high bit set.
        std::size_t length = at[0] | at[1] << 8;
        if (length < kLongText)
            return {reinterpret_cast<const char*>(at + 2), length};
        length = (length & (kLongText - 1)) << 16 | at[2] | at[3] << 8;
        return {reinterpret_cast<const char*>(at + 4), length};
    }

private:
    static constexpr std::size_t kLongText = 0x8000;
    // Texts are stored, each after its length, in blocks that never move, so the table
    // grows without copying; a position holds the block number and the place in it. No
    // text (65,535 units at three bytes at most) is longer than a block.
    static constexpr unsigned kBlockShift = 20;
    static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
    static constexpr std::uint32_t kBlockMask = kBlockSize - 1;
    static constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - kBlockShift);

    // A new entry for count units, as units gives them, that take at most maxBytes in UTF-8.
    template <typename Units>
    std::uint32_t Encode(std::size_t count, std::size_t maxBytes, const Units& units, bool wide);
    // Makes room for a text of length bytes in the last block, writes its length, gives its
    // position and where its bytes go; null when the table is full.
    char* Start(std::size_t length, std::uint32_t& position);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    // Bytes taken in the last block.
    std::size_t m_used = 0;
    std::vector<std::uint32_t> m_positions;
    std::vector<bool> m_wide;
    // Where a long text is encoded before it is stored, since its length goes first.
    std::string m_encoded;
    bool m_ok = true;
};

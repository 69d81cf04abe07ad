#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// The body of an application/x-www-form-urlencoded post, built in one pass as its parts
// come: a field's value is percent-encoded straight into it, each byte other than ASCII
// letters, digits and "-._~" written as "%XX", so that a server that decodes the form
// gets the text back exactly, whatever "&", "+", "=" or "%" it holds. The bytes lie in
// blocks of one size that are never moved or copied, and are kept when the body is
// cleared for the next one: a body takes the memory it needs, and no more than a block's
// worth beyond it.
class CFormBody {
public:
    static constexpr std::size_t kBlockSize = 1 << 18;

    // text as it is: a field's name and "=", or "&".
    void Append(std::string_view text);
    // utf8Text encoded. Each byte is encoded on its own, so a value may be appended in
    // pieces that end anywhere, even inside a character.
    void AppendEncoded(std::string_view utf8Text);
    // Empties the body and keeps its blocks, for the next body.
    void Clear();

    std::size_t Size() const;
    // The bytes, in order: one piece for each block in use.
    std::vector<std::string_view> Pieces() const;

private:
    // The block being written, with at least count bytes of room.
    char* Room(std::size_t count);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    // Bytes written in each block in use; the last of them is the one being written.
    std::vector<std::size_t> m_used;
};

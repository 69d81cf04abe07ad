#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Writes JSON arrays and objects of string members in the layout the server's import
// expects: each element or member on a line of its own, indented with one tab per level,
// members as "name" : "value", single line feeds, no final line break. Texts are UTF-8.
class CJsonTextWriter {
public:
    // The text around the values of objects that all have the same members, made once
    // for objects written as elements of the array that is open when it is made.
    class CObjectLayout {
    public:
        std::size_t MemberCount() const { return m_starts.size() - 2; }

    private:
        friend class CJsonTextWriter;
        // The pieces, one after the other: before each member's value "{" or ",", the line
        // start and the quoted name with " : "; after the last value the line start and
        // "}", or all of "{}" for an object without members.
        std::string m_text;
        // Where each piece starts, and where the last one ends.
        std::vector<std::size_t> m_starts;
    };

    void BeginArray();
    void EndArray();
    CObjectLayout ObjectLayout(std::span<const std::string_view> names) const;
    // One object of that layout as the next element, values in the order of its names.
    void Object(const CObjectLayout& layout, std::span<const std::string_view> values);

    // Everything written so far.
    void WriteTo(std::ostream& stream) const;

    // text as a JSON string: quoted, with ", \, backspace, form feed, line feed, carriage
    // return and tab escaped as \", \\, \b, \f, \n, \r, \t, the other control characters
    // as \u00XX with lower-case hex digits, and every other character as it is.
    static void AppendString(std::string& out, std::string_view text);

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        // Bytes written, set when the next block is started; the last one ends at m_at.
        std::size_t size = 0;
    };

    // Room for at least count more bytes at m_at.
    char* Space(std::size_t count)
    {
        return static_cast<std::size_t>(m_end - m_at) < count ? NewBlock(count) : m_at;
    }
    char* NewBlock(std::size_t count);
    char* Write(std::string_view text);
    char* WritePiece(const CObjectLayout& layout, std::size_t index, std::size_t more);
    // Starts the next element of the open array: a comma after the one before, the line start.
    void BeginElement();

    // The text is kept in blocks that never move: one growing string would be copied each
    // time it doubles, and a chunk of many rows runs to tens of megabytes.
    std::vector<Block> m_blocks;
    char* m_at = nullptr;
    char* m_end = nullptr;
    // For each open array: whether it has an element yet.
    std::vector<unsigned char> m_open;
};

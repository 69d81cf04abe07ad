#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Writes JSON arrays, objects and string members in the layout the server's import
// expects: each element or member on a line of its own, indented with one tab per level,
// members as "name" : "value", single line feeds, no final line break. Texts are in the
// ANSI code page and are escaped character by character, never inside a character that
// takes two bytes.
class CJsonTextWriter {
public:
    void BeginArray();
    void EndArray();
    void BeginObject();
    void EndObject();
    void Member(std::string_view name, std::string_view value);
    // The same with a name made ready once by MemberName, for names used in many objects.
    void PreparedMember(std::string_view preparedName, std::string_view value);
    static std::string MemberName(std::string_view name);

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
    char* LineStart(char* at) const;
    char* BeginElement(std::size_t more);
    void Open(char bracket);
    void Close(char bracket);

    // The text is kept in blocks that never move: one growing string would be copied each
    // time it doubles, and a chunk of many rows runs to tens of megabytes.
    std::vector<Block> m_blocks;
    char* m_at = nullptr;
    char* m_end = nullptr;
    // For each open array or object: whether it has an element yet.
    std::vector<unsigned char> m_open;
};

#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Writes JSON arrays and objects of string members in the layout the server's import
// expects: each element or member on a line of its own, indented with one tab per level,
// members as "name" : "value", single line feeds, no final line break. Texts are UTF-8.
// The text goes to a sink a block at a time, so that however long it runs, only a block
// of it is held here.
class CJsonTextWriter {
public:
    // Takes the text as it is written, piece after piece.
    class CSink {
    public:
        virtual void Take(std::string_view text) = 0;

    protected:
        ~CSink() = default;
    };

    // The text around the values of objects that all have the same members, made once
    // for objects written as elements of the array that is open when it is made.
    class CObjectLayout {
    public:
        std::size_t MemberCount() const { return m_starts.size() - 2; }
        // Bytes of an object of this layout whose values are all empty: the least any takes.
        std::size_t EmptySize() const { return m_starts.back() + 2 * MemberCount(); }

    private:
        friend class CJsonTextWriter;
        // The pieces, one after the other: before each member's value "{" or ",", the line
        // start and the quoted name with " : "; after the last value the line start and
        // "}", or all of "{}" for an object without members.
        std::string m_text;
        // Where each piece starts, and where the last one ends.
        std::vector<std::size_t> m_starts;
    };

    // Once more than maxBytes have been written, objects are left unfinished and
    // Overflowed() is true.
    explicit CJsonTextWriter(CSink& sink, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
    CJsonTextWriter(const CJsonTextWriter&) = delete;
    CJsonTextWriter& operator=(const CJsonTextWriter&) = delete;

    void BeginArray();
    void EndArray();
    // For objects written as elements of the array open now.
    CObjectLayout ObjectLayout(std::span<const std::string_view> names) const;
    // For objects at that depth (the number of arrays around them); nothing when the
    // layout's own text would take more than maxBytes.
    static std::optional<CObjectLayout> ObjectLayout(std::span<const std::string_view> names, std::size_t depth,
                                                     std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
    // One object of that layout as the next element, values in the order of its names.
    void Object(const CObjectLayout& layout, std::span<const std::string_view> values);

    // The most the writer hands the sink at once, unless a single value is longer.
    static constexpr std::size_t kBlockSize = 1 << 16;

    // Bytes written so far, and whether they are more than the limit.
    std::size_t Size() const { return m_taken + static_cast<std::size_t>(m_at - m_block.get()); }
    bool Overflowed() const { return Size() > m_maxBytes; }
    // Hands what the sink has not had yet to it.
    void Flush();

    // text as a JSON string: quoted, with ", \, backspace, form feed, line feed, carriage
    // return and tab escaped as \", \\, \b, \f, \n, \r, \t, the other control characters
    // as \u00XX with lower-case hex digits, and every other character as it is.
    static void AppendString(std::string& out, std::string_view text);

private:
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

    CSink& m_sink;
    std::size_t m_maxBytes;
    // The block being written, and the bytes the sink has had before it.
    std::unique_ptr<char[]> m_block;
    std::size_t m_taken = 0;
    char* m_at = nullptr;
    char* m_end = nullptr;
    // For each open array: whether it has an element yet.
    std::vector<unsigned char> m_open;
};

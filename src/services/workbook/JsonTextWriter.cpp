#include "services/workbook/JsonTextWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kWordSize = sizeof(std::uint64_t);

// The escape of each byte that has one.
constexpr std::array<char, 128> kEscapes = [] {
    std::array<char, 128> table{};
    table['"'] = '"';
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    return table;
}();

// Bytes that may need an escape: the other control characters become \u00XX, which a
// strict JSON reader requires. No byte of a UTF-8 character beyond ASCII is below 0x80, so
// a text without any of these is copied as it is.
constexpr std::array<bool, 256> kMayEscape = [] {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

constexpr char kHexDigits[] = "0123456789abcdef";

// Whether any byte of a word is below 0x20, a double quote or a backslash: a byte that
// is zero after subtracting or comparing borrows into its high bit. Bytes from 0x80 up,
// those of characters beyond ASCII, never count.
template <typename Word>
bool MayEscape(Word bytes)
{
    constexpr Word ones = static_cast<Word>(0x0101010101010101);
    constexpr Word highBits = static_cast<Word>(0x8080808080808080);
    const Word quote = bytes ^ (ones * '"');
    const Word backslash = bytes ^ (ones * '\\');
    return (((bytes - ones * 0x20) | (quote - ones) | (backslash - ones)) & ~bytes & highBits) != 0;
}

// Copies the word at in to out when none of its bytes may need an escape.
template <typename Word>
bool CopyPlainWord(char* out, const char* in)
{
    Word word;
    std::memcpy(&word, in, sizeof word);
    if (MayEscape(word))
        return false;
    std::memcpy(out, &word, sizeof word);
    return true;
}

// Copies text to out when none of its bytes may need an escape, a word at a time, the
// last word overlapping the one before; false (with out partly written) otherwise.
bool CopyPlain(char* out, std::string_view text)
{
    const char* in = text.data();
    const std::size_t size = text.size();
    if (size >= sizeof(std::uint64_t)) {
        for (std::size_t pos = 0; pos + sizeof(std::uint64_t) < size; pos += sizeof(std::uint64_t))
            if (!CopyPlainWord<std::uint64_t>(out + pos, in + pos))
                return false;
        return CopyPlainWord<std::uint64_t>(out + size - sizeof(std::uint64_t), in + size - sizeof(std::uint64_t));
    }
    if (size >= sizeof(std::uint32_t))
        return CopyPlainWord<std::uint32_t>(out, in)
            && CopyPlainWord<std::uint32_t>(out + size - sizeof(std::uint32_t), in + size - sizeof(std::uint32_t));
    for (std::size_t pos = 0; pos < size; ++pos) {
        if (kMayEscape[static_cast<unsigned char>(in[pos])])
            return false;
        out[pos] = in[pos];
    }
    return true;
}

// Writes text escaped at out. Characters beyond ASCII, U+2028 and U+2029 among them (plain
// characters in JSON), go as they are.
char* WriteEscaped(char* out, std::string_view text)
{
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80) {
            *out++ = byte;
        } else if (const char escape = kEscapes[c]) {
            *out++ = '\\';
            *out++ = escape;
        } else if (c < 0x20) {
            std::memcpy(out, "\\u00", 4);
            out[4] = kHexDigits[c >> 4];
            out[5] = kHexDigits[c & 0x0F];
            out += 6;
        } else {
            *out++ = byte;
        }
    }
    return out;
}

// Writes text quoted and escaped at out, which has room for StringRoom(text) bytes.
char* WriteString(char* out, std::string_view text)
{
    *out++ = '"';
    if (CopyPlain(out, text))
        out += text.size();
    else
        out = WriteEscaped(out, text);
    *out++ = '"';
    return out;
}

// A line feed and one tab for each level.
std::string LineStart(std::size_t depth)
{
    std::string line(1 + depth, '\t');
    line.front() = '\n';
    return line;
}

// The quotes and the longest escape, \u00XX, for every byte.
std::size_t StringRoom(std::string_view text) { return 2 + 6 * text.size(); }

} // namespace

void CJsonTextWriter::AppendString(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out.resize(start + StringRoom(text));
    char* end = WriteString(out.data() + start, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

CJsonTextWriter::CJsonTextWriter(CSink& sink, std::size_t maxBytes) : m_sink(sink), m_maxBytes(maxBytes) {}

CJsonTextWriter::CObjectLayout CJsonTextWriter::ObjectLayout(std::span<const std::string_view> names) const
{
    return *ObjectLayout(names, m_open.size());
}

std::optional<CJsonTextWriter::CObjectLayout> CJsonTextWriter::ObjectLayout(std::span<const std::string_view> names,
                                                                            std::size_t depth, std::size_t maxBytes)
{
    CObjectLayout layout;
    const std::string memberLineStart = LineStart(depth + 1);
    for (const std::string_view name : names) {
        if (layout.m_text.size() > maxBytes)
            return std::nullopt;
        layout.m_starts.push_back(layout.m_text.size());
        layout.m_text += layout.m_starts.size() == 1 ? "{" : ",";
        layout.m_text += memberLineStart;
        AppendString(layout.m_text, name);
        layout.m_text += " : ";
    }
    layout.m_starts.push_back(layout.m_text.size());
    layout.m_text += names.empty() ? "{}" : LineStart(depth) + "}";
    if (layout.m_text.size() > maxBytes)
        return std::nullopt;
    layout.m_starts.push_back(layout.m_text.size());
    layout.m_text.append(kWordSize, '\0');
    return layout;
}

void CJsonTextWriter::Flush()
{
    const auto size = static_cast<std::size_t>(m_at - m_block.get());
    if (size == 0)
        return;
    m_sink.Take({m_block.get(), size});
    m_taken += size;
    m_at = m_block.get();
}

// The block is handed to the sink and written again from its start; only a piece longer
// than a block needs a larger one.
char* CJsonTextWriter::NewBlock(std::size_t count)
{
    Flush();
    if (static_cast<std::size_t>(m_end - m_at) >= count)
        return m_at;
    const std::size_t capacity = std::max(kBlockSize, count);
    m_block.reset();
    m_block.reset(new char[capacity]);
    m_at = m_block.get();
    m_end = m_at + capacity;
    return m_at;
}

// Writes piece `index` of the layout, with room for `more` bytes after it. Its bytes are
// copied a word at a time: the layout's text has a word's room after its last piece, and
// the room asked for here a word more, so the bytes copied past the piece are
// overwritten by what comes next.
char* CJsonTextWriter::WritePiece(const CObjectLayout& layout, std::size_t index, std::size_t more)
{
    const std::size_t start = layout.m_starts[index];
    const std::size_t size = layout.m_starts[index + 1] - start;
    char* at = Space(size + kWordSize + more);
    for (std::size_t pos = 0; pos < size; pos += kWordSize)
        std::memcpy(at + pos, layout.m_text.data() + start + pos, kWordSize);
    return at + size;
}

// Writes text as it is.
char* CJsonTextWriter::Write(std::string_view text)
{
    char* at = Space(text.size());
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

void CJsonTextWriter::BeginElement()
{
    if (m_open.empty())
        return;
    char* at = Space(2 + m_open.size());
    if (m_open.back())
        *at++ = ',';
    m_open.back() = true;
    *at++ = '\n';
    m_at = std::fill_n(at, m_open.size(), '\t');
}

void CJsonTextWriter::BeginArray()
{
    BeginElement();
    m_at = Write("[");
    m_open.push_back(false);
}

void CJsonTextWriter::EndArray()
{
    const bool hadElements = m_open.back();
    m_open.pop_back();
    m_at = Write(hadElements ? LineStart(m_open.size()) + "]" : "]");
}

void CJsonTextWriter::Object(const CObjectLayout& layout, std::span<const std::string_view> values)
{
    if (Overflowed())
        return;
    BeginElement();
    const std::size_t members = layout.MemberCount();
    for (std::size_t member = 0; member < members; ++member) {
        const std::string_view value = values[member];
        m_at = WriteString(WritePiece(layout, member, StringRoom(value)), value);
        if (Overflowed())
            return;
    }
    m_at = WritePiece(layout, members, 0);
}

#include "services/workbook/JsonTextWriter.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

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
// strict JSON reader requires. None of them is ever the second byte of a double-byte
// character but the backslash, so a text without any is copied as it is.
constexpr std::array<bool, 256> kMayEscape = [] {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < 0x20; ++c)
        table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Whether any of eight bytes is below 0x20, a double quote or a backslash: a byte that
// is zero after subtracting or comparing borrows into its high bit. Bytes from 0x80 up,
// the bytes of double-byte characters, never count but through a trail byte 0x5C.
bool MayEscape(std::uint64_t bytes)
{
    const std::uint64_t quote = bytes ^ (kOnes * '"');
    const std::uint64_t backslash = bytes ^ (kOnes * '\\');
    return (((bytes - kOnes * 0x20) | (quote - kOnes) | (backslash - kOnes)) & ~bytes & kHighBits) != 0;
}

std::uint64_t Word(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Copies text to out when none of its bytes may need an escape, eight at a time; false
// (with out partly written) otherwise.
bool CopyPlain(char* out, std::string_view text)
{
    const char* in = text.data();
    const std::size_t size = text.size();
    if (size < sizeof(std::uint64_t)) {
        for (std::size_t pos = 0; pos < size; ++pos) {
            if (kMayEscape[static_cast<unsigned char>(in[pos])])
                return false;
            out[pos] = in[pos];
        }
        return true;
    }
    std::size_t pos = 0;
    for (; pos + sizeof(std::uint64_t) <= size; pos += sizeof(std::uint64_t)) {
        const std::uint64_t word = Word(in + pos);
        if (MayEscape(word))
            return false;
        std::memcpy(out + pos, &word, sizeof word);
    }
    // The last eight bytes, overlapping those already copied.
    const std::uint64_t last = Word(in + size - sizeof(std::uint64_t));
    if (MayEscape(last))
        return false;
    std::memcpy(out + size - sizeof(std::uint64_t), &last, sizeof last);
    return true;
}

// Writes text quoted and escaped at out, which has room for StringRoom(text) bytes.
char* WriteString(char* out, std::string_view text)
{
    *out++ = '"';
    if (CopyPlain(out, text)) {
        out += text.size();
        *out++ = '"';
        return out;
    }
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80) {
            // Both bytes of a double-byte character go as they are, even a trail byte 0x5C.
            const std::size_t length = CodePage::AnsiCharLength(text, pos);
            std::memcpy(out, text.data() + pos, length);
            out += length;
            pos += length;
            continue;
        }
        if (const char escape = kEscapes[c]) {
            *out++ = '\\';
            *out++ = escape;
        } else if (c < 0x20) {
            std::memcpy(out, "\\u00", 4);
            out[4] = kHexDigits[c >> 4];
            out[5] = kHexDigits[c & 0x0F];
            out += 6;
        } else {
            *out++ = static_cast<char>(c);
        }
        ++pos;
    }
    *out++ = '"';
    return out;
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

std::string CJsonTextWriter::MemberName(std::string_view name)
{
    std::string prepared;
    AppendString(prepared, name);
    prepared.append(" : ");
    return prepared;
}

void CJsonTextWriter::WriteTo(std::ostream& stream) const
{
    for (const Block& block : m_blocks) {
        const std::size_t size = &block == &m_blocks.back() ? static_cast<std::size_t>(m_at - block.bytes.get())
                                                            : block.size;
        stream.write(block.bytes.get(), static_cast<std::streamsize>(size));
    }
}

char* CJsonTextWriter::NewBlock(std::size_t count)
{
    if (!m_blocks.empty())
        m_blocks.back().size = static_cast<std::size_t>(m_at - m_blocks.back().bytes.get());
    const std::size_t capacity = std::max(kBlockSize, count);
    m_blocks.push_back({std::unique_ptr<char[]>(new char[capacity]), 0});
    m_at = m_blocks.back().bytes.get();
    m_end = m_at + capacity;
    return m_at;
}

// A line feed and one tab for each open array or object.
char* CJsonTextWriter::LineStart(char* at) const
{
    *at++ = '\n';
    for (std::size_t level = 0; level < m_open.size(); ++level)
        *at++ = '\t';
    return at;
}

// Starts the next element of the open array or object, with room for `more` bytes after.
char* CJsonTextWriter::BeginElement(std::size_t more)
{
    char* at = Space(2 + m_open.size() + more);
    if (m_open.empty())
        return at;
    if (m_open.back())
        *at++ = ',';
    m_open.back() = true;
    return LineStart(at);
}

void CJsonTextWriter::Open(char bracket)
{
    char* at = BeginElement(1);
    *at++ = bracket;
    m_at = at;
    m_open.push_back(false);
}

void CJsonTextWriter::Close(char bracket)
{
    const bool hadElements = m_open.back();
    m_open.pop_back();
    char* at = Space(2 + m_open.size());
    if (hadElements)
        at = LineStart(at);
    *at++ = bracket;
    m_at = at;
}

void CJsonTextWriter::BeginArray() { Open('['); }
void CJsonTextWriter::EndArray() { Close(']'); }
void CJsonTextWriter::BeginObject() { Open('{'); }
void CJsonTextWriter::EndObject() { Close('}'); }

void CJsonTextWriter::PreparedMember(std::string_view preparedName, std::string_view value)
{
    char* at = BeginElement(preparedName.size() + StringRoom(value));
    std::memcpy(at, preparedName.data(), preparedName.size());
    m_at = WriteString(at + preparedName.size(), value);
}

void CJsonTextWriter::Member(std::string_view name, std::string_view value)
{
    PreparedMember(MemberName(name), value);
}

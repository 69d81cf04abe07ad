/*
 * Trims text in place so that its encoded form fits a byte limit. validate measures the part after
 * the cursor first and leaves the part before it the rest of the limit; both go through
 * FittingEnd, which adds up the bytes of one character after another.
 */
#include "mainframe/AnsiByteLimitValidator.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace {

// Length in UTF-16 units of the character that starts at text[pos].
qsizetype CharLength(const QString& text, qsizetype pos)
{
    // A surrogate without its partner counts as one unit, so a scan over broken text still moves
    // on.
    return pos + 1 < text.size() && text[pos].isHighSurrogate() && text[pos + 1].isLowSurrogate() ? 2 : 1;
}

std::size_t AnsiBytes(const QString& text, qsizetype pos, qsizetype length)
{
    if (length == 1 && text[pos].unicode() < 0x80)
        return 1;
    return CodePage::Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()) + pos,
                                                     static_cast<std::size_t>(length)))
        .size();
}

// Where text[from, to) must end so that its leading whole characters take at most
// budget bytes; also returns the bytes they take.
qsizetype FittingEnd(const QString& text, qsizetype from, qsizetype to, std::size_t budget, std::size_t& used)
{
    used = 0;
    qsizetype pos = from;
    while (pos < to) {
        const qsizetype length = CharLength(text, pos);
        const std::size_t bytes = AnsiBytes(text, pos, length);
        if (used + bytes > budget)
            break;
        used += bytes;
        pos += length;
    }
    return pos;
}

} // namespace

AnsiByteLimitValidator::AnsiByteLimitValidator(int maxBytes, QObject* parent)
    : QValidator(parent), m_maxBytes(maxBytes)
{
}

QValidator::State AnsiByteLimitValidator::validate(QString& input, int& pos) const
{
    const auto limit = static_cast<std::size_t>(m_maxBytes);
    const qsizetype cursor = std::clamp<qsizetype>(pos, 0, input.size());
    std::size_t tailBytes = 0;
    const qsizetype tailEnd = FittingEnd(input, cursor, input.size(), limit, tailBytes);
    std::size_t headBytes = 0;
    // tailBytes never exceeds limit, so the subtraction cannot wrap. With a limit of 6, "ab中中"
    // before the cursor and "cd" after it, the tail takes 2 bytes, the head may take 4, and the
    // result is "ab中cd" with the cursor at 3.
    const qsizetype headEnd = FittingEnd(input, 0, cursor, limit - tailBytes, headBytes);
    if (headEnd == cursor && tailEnd == input.size())
        return Acceptable;
    input = input.left(headEnd) + input.mid(cursor, tailEnd - cursor);
    pos = static_cast<int>(headEnd);
    return Acceptable;
}

// Builds the page result scripts from arbitrary texts (print tags and import messages) and
// reads each one back as the page would: one call of the expected function whose string
// arguments, un-escaped, are exactly the texts when they are UTF-8, and strings the page
// can read whatever bytes they held.
#include "platform/CodePage.h"
#include "services/import/ImportScripts.h"
#include "services/print/PrintResult.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Reads the script as the page does, in UTF-16, one piece after the other.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view script) : m_text(CodePage::Utf8ToUtf16(script)) {}

    bool Expect(std::u16string_view piece)
    {
        if (m_text.compare(m_at, piece.size(), piece) != 0)
            return false;
        m_at += piece.size();
        return true;
    }

    // A single-quoted string literal, un-escaped.
    std::optional<std::u16string> String()
    {
        if (!Expect(u"'"))
            return std::nullopt;
        std::u16string value;
        while (m_at < m_text.size()) {
            const char16_t c = m_text[m_at++];
            if (c == u'\'')
                return value;
            // A line break ends a script line, and with it the string; so do the line and
            // paragraph separators in older engines.
            if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029')
                return std::nullopt;
            if (c != u'\\') {
                value += c;
                continue;
            }
            if (m_at == m_text.size())
                return std::nullopt;
            const char16_t escaped = m_text[m_at++];
            switch (escaped) {
            case u'\\': value += u'\\'; break;
            case u'\'': value += u'\''; break;
            case u'r': value += u'\r'; break;
            case u'n': value += u'\n'; break;
            case u'u':
                if (Expect(u"2028"))
                    value += u'\u2028';
                else if (Expect(u"2029"))
                    value += u'\u2029';
                else
                    return std::nullopt;
                break;
            default: return std::nullopt; // no other escape is ever written
            }
        }
        return std::nullopt;
    }

    bool AtEnd() const { return m_at == m_text.size(); }

private:
    std::u16string m_text;
    std::size_t m_at = 0;
};

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsUtf8(std::string_view text) { return CodePage::Utf16ToUtf8(CodePage::Utf8ToUtf16(text)) == text; }

// A string read back from a script holds text exactly when text is UTF-8; whatever text
// holds, the string was read.
void RequireText(const std::optional<std::u16string>& read, std::string_view text)
{
    Require(read.has_value());
    if (IsUtf8(text))
        Require(*read == CodePage::Utf8ToUtf16(text));
}

void CheckPrintResult(std::string_view tag, PrintOutcome outcome, std::u16string_view message)
{
    ScriptReader script(PrintResultScript(tag, outcome));
    Require(script.Expect(u"printLabelCallback("));
    RequireText(script.String(), tag);
    Require(script.Expect(outcome == PrintOutcome::Printed ? u",1," : u",0,"));
    Require(script.String() == std::u16string(message));
    Require(script.Expect(u")"));
    if (outcome == PrintOutcome::Printed)
        Require(script.Expect(u";"));
    Require(script.AtEnd());
}

void CheckImportFinished(int status, std::string_view message)
{
    ScriptReader script(ImportScripts::Finished(status, message));
    Require(script.Expect(u"parseXlsCallback(" + CodePage::Utf8ToUtf16(std::to_string(status)) + u","));
    if (status == 1 || message.empty())
        Require(script.String() == (status == 1 ? u"文件上传成功" : u"文件上传失败"));
    else
        RequireText(script.String(), message);
    Require(script.Expect(u");"));
    Require(script.AtEnd());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckPrintResult(text, PrintOutcome::Printed, u"订单打印成功");
    CheckPrintResult(text, PrintOutcome::PrintFailed, u"打印失败");
    CheckPrintResult(text, PrintOutcome::DownloadFailed, u"文件下载失败");
    CheckImportFinished(size > 0 ? static_cast<signed char>(data[0]) : 0, text);
    return 0;
}

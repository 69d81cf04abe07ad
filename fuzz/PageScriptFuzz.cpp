// Builds the page result scripts from arbitrary texts (print tags and import messages) and
// reads each one back as the page would: one call of the expected function whose string
// arguments, un-escaped, are exactly the texts as the page receives them.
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
    explicit ScriptReader(std::string_view ansiScript)
        : m_text(CodePage::AnsiToUtf16(ansiScript))
    {
    }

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
            // A line break ends a script line, and with it the string.
            if (c == u'\r' || c == u'\n')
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

void CheckPrintResult(std::string_view tag, PrintOutcome outcome, std::u16string_view message)
{
    ScriptReader script(PrintResultScript(tag, outcome));
    Require(script.Expect(u"printLabelCallback("));
    Require(script.String() == CodePage::AnsiToUtf16(tag));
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
    const std::u16string expected = status == 1 ? u"文件上传成功"
                                    : message.empty() ? u"文件上传失败"
                                                      : CodePage::AnsiToUtf16(message);
    Require(script.String() == expected);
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

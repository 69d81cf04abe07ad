#pragma once

#include "platform/CodePage.h"

#include <QString>

#include <string>
#include <string_view>

// Code page 936 text to and from Qt's strings, for the browser's borders.
namespace AnsiText {

inline QString ToQString(std::string_view ansi)
{
    return QString::fromStdU16String(CodePage::AnsiToUtf16(ansi));
}

inline std::string FromQString(const QString& text)
{
    return CodePage::Utf16ToAnsi(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

} // namespace AnsiText

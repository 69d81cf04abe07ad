#include "config/IniFile.h"

#include "config/ExactAnsi.h"
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
// Editors that save as UTF-8 may put this mark before the first line, some of them once
// more on each save.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view TrimLeft(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view Trim(std::string_view text)
{
    text = TrimLeft(text);
    return text.substr(0, text.find_last_not_of(kWhiteSpace) + 1);
}

// The name of a section header: the text between "[" and the first "]", trimmed;
// empty when the "]" is missing. Nothing when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view line)
{
    line = TrimLeft(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::string_view{};
    return Trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
    bool bare; // no "=": a key written with an empty value
};

KeyLine SplitKeyLine(std::string_view line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {Trim(line), {}, true};
    return {Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), false};
}

// The mark is no part of the first line, which may be a section header; saving leaves it out.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (std::string_view(text).substr(start).starts_with(kUtf8Mark))
        start += kUtf8Mark.size();
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        else if (end > start && text[end - 1] == '\r')
            --end;
        lines.emplace_back(text, start, end - start);
        start = next;
    }
    return lines;
}

enum class ReadResult { Read, Missing, Unreadable };

// Unreadable when the file is there but cannot be opened, or a read fails part way.
ReadResult ReadWholeFile(const std::string& path, std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    char buffer[64 * 1024];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, count);
    const bool complete = !std::ferror(file);
    std::fclose(file);
    return complete ? ReadResult::Read : ReadResult::Unreadable;
}

} // namespace

CIniFile& CIniFile::GetInstance()
{
    static CIniFile instance;
    return instance;
}

void CIniFile::ResetInstance()
{
    CIniFile& ini = GetInstance();
    std::lock_guard lock(ini.m_lock);
    const CIniFile fresh;
    ini.m_fileName = fresh.m_fileName;
    ini.m_lines.clear();
    ini.m_opened = false;
}

void CIniFile::SetFileName(const std::string& fileName)
{
    std::lock_guard lock(m_lock);
    // The lines belong to the file they were read from.
    if (fileName != m_fileName)
        m_lines.clear();
    m_fileName = fileName;
}

bool CIniFile::Load()
{
    std::lock_guard lock(m_lock);
    std::string text;
    m_opened = ReadWholeFile(m_fileName, text) == ReadResult::Read;
    if (m_opened)
        m_lines = SplitLines(text);
    return m_opened;
}

bool CIniFile::Reread()
{
    std::string text;
    switch (ReadWholeFile(m_fileName, text)) {
    case ReadResult::Read:
        m_lines = SplitLines(text);
        return true;
    case ReadResult::Missing:
        m_lines.clear();
        return true;
    case ReadResult::Unreadable:
        break;
    }
    return false;
}

bool CIniFile::SaveValues(const std::vector<Setting>& settings)
{
    std::lock_guard lock(m_lock);
    if (!Reread())
        return false;
    bool stored = true;
    for (const Setting& setting : settings) {
        if (setting.onlyWhereUnset) {
            const std::optional<std::string_view> value = FindValue(setting.section, setting.key);
            if (value && !value->empty())
                continue;
        }
        stored = SetValue(setting.section, setting.key, setting.value) && stored;
    }
    return Save() && stored;
}

bool CIniFile::Save()
{
    std::lock_guard lock(m_lock);
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    CReplacingFile file(m_fileName);
    m_opened = file.Open() && file.Write(text.data(), text.size()) && file.Commit(true);
    return m_opened;
}

std::string CIniFile::GetValue(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    std::lock_guard lock(m_lock);
    if (!Load())
        return defaultValue;
    const std::optional<std::string_view> value = FindValue(section, key);
    return value ? ExactAnsi::ToUtf8(*value) : defaultValue;
}

bool CIniFile::SetValue(const std::string& section, const std::string& key, const std::string& value)
{
    // A line break would end the line there and read back as another line, a key of its own.
    if (value.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::optional<std::string> ansi = ExactAnsi::FromUtf8(value);
    if (!ansi)
        return false;
    std::lock_guard lock(m_lock);
    std::string newLine = ansi->empty() ? key : key + "=" + *ansi;
    const std::size_t header = FindSection(section);
    if (header == kNotFound) {
        m_lines.push_back("[" + section + "]");
        m_lines.push_back(std::move(newLine));
        return true;
    }
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        // A bare key is replaced too, so that saving empty values again and again
        // does not pile up lines.
        if (SplitKeyLine(m_lines[i]).key == key) {
            m_lines[i] = std::move(newLine);
            return true;
        }
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(end), std::move(newLine));
    return true;
}

std::optional<std::string_view> CIniFile::FindValue(const std::string& section, const std::string& key) const
{
    const std::size_t header = FindSection(section);
    if (header == kNotFound)
        return std::nullopt;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const KeyLine line = SplitKeyLine(m_lines[i]);
        if (!line.bare && line.key == key)
            return line.value;
    }
    return std::nullopt;
}

std::size_t CIniFile::FindSection(const std::string& section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::optional<std::string_view> name = HeaderName(m_lines[i]);
        if (name && *name == section)
            return i;
    }
    return kNotFound;
}

std::size_t CIniFile::SectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    while (i < m_lines.size() && !HeaderName(m_lines[i]))
        ++i;
    return i;
}

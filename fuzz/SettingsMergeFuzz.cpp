// The file as the client read it, the file as someone changed it meanwhile, and values for
// some of the client's keys: the client reads the first, the second takes its place, the
// client saves the values into it and the file is read again. The keys saved read back as
// set (or are refused, when a line of the file cannot hold the value), every other key
// reads as in the changed file, and every line of it that the save did not replace is
// still there, in order, byte for byte.
//
// Input: one byte choosing the keys to save, one choosing which of them are only filled in
// where the file has no value, then the first file, a zero byte, the changed file, a zero
// byte and the values, one a line.
#include "config/ExactAnsi.h"
#include "config/IniFile.h"

#include "FuzzFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Key {
    const char* section;
    const char* key;
};

// The keys the client reads from its configuration file.
constexpr Key kClientKeys[] = {
    {"ConfigData", "LocalVersion"},     {"RunTimeInfo", "UserName"},       {"RunTimeInfo", "LabelPrinterName"},
    {"RunTimeInfo", "BillPrinterName"}, {"RunTimeInfo", "DocPrinterName"}, {"ServerUrlInfo", "InterfaceName"},
    {"ServerUrlInfo", "ServerUrl"},     {"Update", "SignerPublicKey"},
};
constexpr std::size_t kKeyCount = std::size(kClientKeys);
static_assert(kKeyCount <= 8, "one bit of a byte for each key");
// No well-formed UTF-8, so no value read from a file can be it.
constexpr const char* kUnset = "\xFF";
constexpr std::string_view kBlanks = " \t\r\n\v\f";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The lines as the file holds them: split at LF, a CR before it dropped, without the
// marks that editors put before the first line.
std::vector<std::string> Lines(std::string_view text)
{
    while (text.starts_with(kUtf8Mark))
        text.remove_prefix(kUtf8Mark.size());
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

// The text up to the next zero byte, which is taken off too.
std::string_view NextPart(std::string_view& rest)
{
    const std::size_t end = rest.find('\0');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return part;
}

void WriteFile(const std::string& path, std::string_view text)
{
    WriteFuzzFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, count);
        std::fclose(file);
    }
    return text;
}

std::vector<std::string> ReadKeys(CIniFile& ini)
{
    std::vector<std::string> values;
    for (const Key& key : kClientKeys)
        values.push_back(ini.GetValue(key.section, key.key, kUnset));
    return values;
}

// A value the save wrote, as its line in the file holds it.
struct Written {
    std::string section;
    std::string key;
    std::string line;
};

// Walks the changed file's lines and the saved file's together: a line of the saved file
// is the next one of the changed file, or a line the save wrote, which stands in place of
// the next line when that is a line of the same key, or else was added before it.
bool KeepsOtherLines(const std::vector<std::string>& before, const std::vector<std::string>& after,
                     const std::vector<Written>& written)
{
    std::size_t next = 0;
    for (const std::string& line : after) {
        if (next < before.size() && line == before[next]) {
            ++next;
            continue;
        }
        bool known = false;
        for (const Written& value : written) {
            if (line == "[" + value.section + "]") {
                known = true;
                break;
            }
            if (line == value.line) {
                known = true;
                if (next < before.size() && !before[next].starts_with('[')
                    && Trim(std::string_view(before[next]).substr(0, before[next].find('='))) == value.key)
                    ++next;
                break;
            }
        }
        if (!known)
            return false;
    }
    return next == before.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const unsigned chosen = data[0];
    const unsigned onlyWhereUnset = data[1];
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string_view atStart = NextPart(rest);
    const std::string_view changed = NextPart(rest);
    const std::vector<std::string> valueLines = Lines(rest);

    const std::string& path = FuzzFilePath("VelmoConfig.cfg");
    CIniFile& ini = CIniFile::GetInstance();
    CIniFile::ResetInstance();
    ini.SetFileName(path);
    WriteFile(path, changed);
    const std::vector<std::string> before = ReadKeys(ini);

    std::vector<CIniFile::Setting> settings;
    std::vector<bool> expectWritten;
    bool expectStored = true;
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (!(chosen & (1u << i)))
            continue;
        const std::size_t n = settings.size();
        std::string value = n < valueLines.size() ? valueLines[n] : "v" + std::to_string(i);
        const bool fillOnly = (onlyWhereUnset & (1u << i)) != 0;
        const bool skipped = fillOnly && before[i] != kUnset && !before[i].empty();
        const bool storable = value.find_first_of("\r\n") == std::string::npos && ExactAnsi::FromUtf8(value);
        expectWritten.push_back(!skipped && storable);
        expectStored = expectStored && (skipped || storable);
        settings.push_back({kClientKeys[i].section, kClientKeys[i].key, std::move(value), fillOnly});
    }

    // The client reads the file at start; someone changes it; the client saves.
    CIniFile::ResetInstance();
    ini.SetFileName(path);
    WriteFile(path, atStart);
    ini.Load();
    WriteFile(path, changed);
    if (ini.SaveValues(settings) != expectStored)
        std::abort();

    std::vector<Written> written;
    for (std::size_t s = 0; s < settings.size(); ++s) {
        if (!expectWritten[s])
            continue;
        const CIniFile::Setting& setting = settings[s];
        const std::string ansi = *ExactAnsi::FromUtf8(setting.value);
        written.push_back({setting.section, setting.key, ansi.empty() ? setting.key : setting.key + "=" + ansi});
    }
    if (!KeepsOtherLines(Lines(changed), Lines(ReadFile(path)), written))
        std::abort();

    CIniFile::ResetInstance();
    ini.SetFileName(path);
    const std::vector<std::string> after = ReadKeys(ini);
    std::size_t s = 0;
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const bool saved = (chosen & (1u << i)) != 0;
        const bool wasWritten = saved && expectWritten[s];
        const std::string value = saved ? settings[s++].value : std::string();
        if (!wasWritten) {
            if (after[i] != before[i])
                std::abort();
            continue;
        }
        // An empty value is a bare key, which reads as unset or lets a later line of the
        // same key show through; blanks around a value are no part of it.
        const std::string_view expected = Trim(value);
        if (!expected.empty() && after[i] != expected)
            std::abort();
    }
    return 0;
}

// Reads arbitrary bytes as the configuration file, changes one value (UTF-8), saves and
// reads the file again: the value set must read back, or be refused when the file's code
// page cannot store it, and what the client reads from the file must be as it was before.
#include "config/IniFile.h"

#include "FuzzFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The values the client reads from its configuration file.
constexpr std::pair<const char*, const char*> kClientKeys[] = {
    {"ConfigData", "LocalVersion"},
    {"RunTimeInfo", "UserName"},
    {"RunTimeInfo", "LabelPrinterName"},
    {"RunTimeInfo", "BillPrinterName"},
    {"RunTimeInfo", "DocPrinterName"},
    {"Print", "GhostscriptProgram"},
    {"ServerUrlInfo", "InterfaceName"},
    {"ServerUrlInfo", "ServerUrl"},
};
constexpr std::size_t kKeyCount = std::size(kClientKeys);
constexpr const char* kUnset = "\x01unset";

// A value as a line holds it: no line breaks, no blanks at either end.
std::string LineValue(std::string_view text)
{
    std::string value;
    for (const char c : text)
        if (c != '\r' && c != '\n')
            value += c;
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const std::size_t first = value.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the key to change; the value is the file's last line.
    const std::size_t changed = data[0] % kKeyCount;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string value = LineValue(file.substr(file.find_last_of('\n') + 1));
    const std::string& path = FuzzFilePath("VelmoConfig.cfg");
    WriteFuzzFile(path, data + 1, size - 1);

    CIniFile& ini = CIniFile::GetInstance();
    CIniFile::ResetInstance();
    ini.SetFileName(path);
    std::string before[kKeyCount];
    for (std::size_t i = 0; i < kKeyCount; ++i)
        before[i] = ini.GetValue(kClientKeys[i].first, kClientKeys[i].second, kUnset);
    const bool stored = ini.SetValue(kClientKeys[changed].first, kClientKeys[changed].second, value);
    if (!ini.Save())
        std::abort();

    CIniFile::ResetInstance();
    ini.SetFileName(path);
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const std::string after = ini.GetValue(kClientKeys[i].first, kClientKeys[i].second, kUnset);
        // An empty value is written as a bare key, which reads as unset.
        if (i == changed && stored ? !value.empty() && after != value : after != before[i])
            std::abort();
    }
    return 0;
}

// A program for the Windows platform tests to start. What it does is its first argument:
//   exit CODE                    ends with CODE
//   sleep MILLISECONDS [FILE]    writes its process id to FILE, then sleeps and ends with 0
//   spawn-sleeper FILE           starts another of itself that sleeps for a minute, writes
//                                both process ids to FILE and waits for ever
//   hold-update-lock READY GO    takes the "Program Update" lock, sets the named event READY
//                                and holds the lock until the named event GO is set
//   save-ini PATH                saves PATH with one large value, alternating 'a' and 'b',
//                                200 times over, as the client saves its configuration
// With VELMO_ARGUMENTS_FILE set it only writes its arguments there, as the system's parser
// reads its command line: UTF-16, each one followed by a zero unit (a stand-in for
// Ghostscript).
#include "config/IniFile.h"
#include "platform/UpdateLock.h"

#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Arguments()
{
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments(parsed, parsed + count);
    LocalFree(parsed);
    return arguments;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end()); // the tests pass only ASCII here
}

int RecordArguments(const std::wstring& file, const std::vector<std::wstring>& arguments)
{
    std::ofstream out(std::filesystem::path(file), std::ios::binary);
    for (const std::wstring& argument : arguments)
        out.write(reinterpret_cast<const char*>(argument.c_str()), (argument.size() + 1) * sizeof(wchar_t));
    return out ? 0 : 1;
}

void WriteLine(const std::wstring& file, const std::string& line)
{
    std::ofstream(std::filesystem::path(file)) << line << '\n';
}

int SpawnSleeper(const std::wstring& file)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" sleep 60000";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION sleeper{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &sleeper))
        return 2;
    WriteLine(file, std::to_string(GetCurrentProcessId()) + " " + std::to_string(sleeper.dwProcessId));
    Sleep(INFINITE);
    return 0;
}

int HoldUpdateLock(const std::wstring& ready, const std::wstring& go)
{
    UpdateLock lock("");
    if (!lock.Acquire())
        return 2;
    HANDLE readyEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready.c_str());
    HANDLE goEvent = OpenEventW(SYNCHRONIZE, FALSE, go.c_str());
    if (!readyEvent || !goEvent)
        return 3;
    SetEvent(readyEvent);
    WaitForSingleObject(goEvent, INFINITE);
    return 0;
}

int SaveIni(const std::string& path)
{
    CIniFile& ini = CIniFile::GetInstance();
    ini.SetFileName(path);
    ini.Load();
    for (int i = 0; i < 200; ++i) {
        ini.SetValue("Bulk", "Data", std::string(4 * 1024 * 1024, i % 2 ? 'a' : 'b'));
        ini.Save();
    }
    return 0;
}

} // namespace

int main()
{
    const std::vector<std::wstring> arguments = Arguments();
    if (const wchar_t* record = _wgetenv(L"VELMO_ARGUMENTS_FILE"); record && *record)
        return RecordArguments(record, arguments);
    if (arguments.size() < 3)
        return 100;
    const std::wstring& mode = arguments[1];
    if (mode == L"exit")
        return std::stoi(arguments[2]);
    if (mode == L"sleep") {
        if (arguments.size() > 3)
            WriteLine(arguments[3], std::to_string(GetCurrentProcessId()));
        Sleep(static_cast<DWORD>(std::stoul(arguments[2])));
        return 0;
    }
    if (mode == L"spawn-sleeper")
        return SpawnSleeper(arguments[2]);
    if (mode == L"hold-update-lock" && arguments.size() == 4)
        return HoldUpdateLock(arguments[2], arguments[3]);
    if (mode == L"save-ini")
        return SaveIni(Narrow(arguments[2]));
    return 100;
}

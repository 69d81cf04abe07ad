#pragma once

#include "platform/CodePage.h"

#include "TestFolder.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The test helper velmo_test_child.exe (TestChild.cpp), which lies beside the test program.
inline std::string ChildProgramPath()
{
    char self[MAX_PATH];
    const std::string path(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    return path.substr(0, path.find_last_of("\\/") + 1) + "velmo_test_child.exe";
}

// A file's attributes as Windows keeps them: Wine also reports every file as archived.
inline DWORD AttributesOf(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) & ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE);
}

// True once no process of that id runs any more.
inline bool Gone(DWORD processId)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// True once it is gone, waiting up to five seconds: a killed process ends asynchronously.
inline bool GoneSoon(DWORD processId)
{
    for (int i = 0; i < 500 && !Gone(processId); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Gone(processId);
}

// The helper started with arguments (ASCII, none needing quotes) and not waited for;
// killed, if still running, when the object goes.
class StartedChild {
public:
    explicit StartedChild(const std::vector<std::string>& arguments)
    {
        std::string commandLine = "\"" + ChildProgramPath() + "\"";
        for (const std::string& argument : arguments)
            commandLine += " " + argument;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &m_process))
            CloseHandle(m_process.hThread);
    }
    ~StartedChild()
    {
        if (!m_process.hProcess)
            return;
        Kill();
        CloseHandle(m_process.hProcess);
    }
    StartedChild(const StartedChild&) = delete;
    StartedChild& operator=(const StartedChild&) = delete;

    bool Started() const { return m_process.hProcess != nullptr; }
    // True when it ended within the time.
    bool Wait(DWORD milliseconds) const { return WaitForSingleObject(m_process.hProcess, milliseconds) == WAIT_OBJECT_0; }
    // As the system ends a process that is killed: at once, without any cleaning up.
    void Kill() const
    {
        TerminateProcess(m_process.hProcess, 9);
        Wait(INFINITE);
    }

private:
    PROCESS_INFORMATION m_process{};
};

// While it lives, the helper started by anyone only records its arguments into file, as
// the system's parser reads its command line.
class ArgumentRecording {
public:
    explicit ArgumentRecording(std::string file) : m_file(std::move(file))
    {
        SetEnvironmentVariableA("VELMO_ARGUMENTS_FILE", m_file.c_str());
    }
    ~ArgumentRecording() { SetEnvironmentVariableA("VELMO_ARGUMENTS_FILE", nullptr); }
    ArgumentRecording(const ArgumentRecording&) = delete;
    ArgumentRecording& operator=(const ArgumentRecording&) = delete;

    // The arguments after the program's own name, in code page 936.
    std::vector<std::string> Arguments() const
    {
        const std::string bytes = TestFolder::Read(m_file);
        std::u16string units(bytes.size() / 2, u'\0');
        bytes.copy(reinterpret_cast<char*>(units.data()), units.size() * 2);
        std::vector<std::string> arguments;
        for (std::size_t start = 0; start < units.size();) {
            const std::size_t end = units.find(u'\0', start);
            arguments.push_back(CodePage::Utf16ToAnsi(std::u16string_view(units).substr(start, end - start)));
            start = end + 1;
        }
        if (!arguments.empty())
            arguments.erase(arguments.begin());
        return arguments;
    }

private:
    std::string m_file;
};

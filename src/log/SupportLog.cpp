/*
 * Keeps one process-wide log file and its older generations. Write formats a line, then under the
 * lock rotates the files if the line would not fit, appends it and flushes. Open, Close, Folder
 * and Write share the state in TheLog and each take its lock; the helpers that receive an OpenLog
 * take none and rely on the caller holding it.
 */
#include "log/SupportLog.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace SupportLog {

namespace {

// The lock guards the other members. A null file means that lines are dropped; size follows the
// file's length so that Write need not ask for it each time.
struct OpenLog {
    std::mutex lock;
    std::string folder;
    std::FILE* file = nullptr;
    std::size_t size = 0;
};

OpenLog& TheLog()
{
    static OpenLog log;
    return log;
}

std::string FileName(const std::string& folder, int generation)
{
    return generation == 0 ? folder + kFileName : folder + "velmo." + std::to_string(generation) + ".log";
}

bool OpenFile(OpenLog& log)
{
    log.file = std::fopen(FileName(log.folder, 0).c_str(), "ab");
    if (!log.file)
        return false;
    // The position after opening for append need not be the end, so it is moved there before the
    // size is read.
    std::fseek(log.file, 0, SEEK_END);
    const long size = std::ftell(log.file);
    log.size = size > 0 ? static_cast<std::size_t>(size) : 0;
    return true;
}

void CloseFile(OpenLog& log)
{
    if (log.file)
        std::fclose(log.file);
    log.file = nullptr;
    log.size = 0;
}

// The oldest file goes, each other one moves one generation up, and a new file begins.
void Rotate(OpenLog& log)
{
    // Closed first, because Windows does not rename a file that is held open this way.
    CloseFile(log);
    std::error_code ignored;
    std::filesystem::remove(FileName(log.folder, kFiles - 1), ignored);
    // Goes from old to new, so that each target name is already free: after velmo.4.log is
    // removed, 3 becomes 4, 2 becomes 3, 1 becomes 2 and velmo.log becomes 1. Generations that do
    // not exist yet only give an ignored error.
    for (int generation = kFiles - 2; generation >= 0; --generation)
        std::filesystem::rename(FileName(log.folder, generation), FileName(log.folder, generation + 1), ignored);
    OpenFile(log);
}

const char* LevelName(Level level)
{
    switch (level) {
    case Level::Info:
        return "INFO ";
    case Level::Warning:
        return "WARN ";
    case Level::Error:
        return "ERROR";
    }
    return "?    ";
}

std::string TimeText()
{
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    const auto today = floor<days>(now);
    const year_month_day date{today};
    // The time since midnight UTC, split into fields: 25,689,045 ms is written as 07:08:09.045.
    const hh_mm_ss time{now - today};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

void AppendOneLine(std::string& line, std::string_view text)
{
    // Without the cast, bytes of UTF-8 characters would be negative where char is signed, and
    // would turn into spaces.
    for (const char c : text)
        line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
}

} // namespace

bool Open(const std::string& folder)
{
    OpenLog& log = TheLog();
    const std::lock_guard guard(log.lock);
    CloseFile(log);
    log.folder = folder;
    // FileName joins folder and name directly, so the separator must be there already.
    if (!log.folder.empty() && log.folder.back() != '/' && log.folder.back() != '\\')
        log.folder += '/';
    std::error_code ignored;
    std::filesystem::create_directories(log.folder, ignored);
    if (OpenFile(log))
        return true;
    log.folder.clear();
    return false;
}

void Close()
{
    OpenLog& log = TheLog();
    const std::lock_guard guard(log.lock);
    CloseFile(log);
    log.folder.clear();
}

std::string Folder()
{
    OpenLog& log = TheLog();
    const std::lock_guard guard(log.lock);
    return log.folder;
}

void Write(Level level, std::string_view area, std::string_view message)
{
    // Built before the lock is taken, to hold it briefly; lines from different threads can
    // therefore stand slightly out of time order.
    std::string line = TimeText();
    line += ' ';
    line += LevelName(level);
    line += ' ';
    AppendOneLine(line, area);
    line += ": ";
    AppendOneLine(line, message);
    line += '\n';

    OpenLog& log = TheLog();
    const std::lock_guard guard(log.lock);
    if (!log.file)
        return;
    // At 1,048,500 bytes a line of 100 would pass the limit of 1,048,576, so the files rotate
    // first. An empty file is not rotated, so a line longer than the limit is still written whole.
    if (log.size > 0 && log.size + line.size() > kFileLimit)
        Rotate(log);
    // Checked again because Rotate may have failed to open the new file.
    if (!log.file)
        return;
    // Written through at once: the line a support person needs is the one before a crash.
    if (std::fwrite(line.data(), 1, line.size(), log.file) == line.size())
        log.size += line.size();
    std::fflush(log.file);
}

} // namespace SupportLog

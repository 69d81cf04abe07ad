#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The support log that a support person asks a clerk for: one line per event, with its
// time (UTC), level, area and message, in velmo.log in the user's own folder. At 1 MiB the
// file moves to velmo.1.log, and so on to velmo.4.log, the oldest going, so five files of
// at most 1 MiB hold the latest of it. One log for the process, written from any thread.
// What is written must hold no password, session id, cell content or tag: addresses go
// through LoggedAddress first.
namespace SupportLog {

enum class Level { Info, Warning, Error };

inline constexpr std::size_t kFileLimit = 1 << 20;
inline constexpr int kFiles = 5;
inline constexpr const char* kFileName = "velmo.log";

// Writes into folder from now on (appending to the file there). False when the file cannot
// be opened; lines then go nowhere, as before any Open.
bool Open(const std::string& folder);
// Ends writing; later lines go nowhere.
void Close();
// The folder written into, or empty before Open.
std::string Folder();

// One line. Line breaks and other control characters in area or message become spaces, so
// that no text can make a line of its own.
void Write(Level level, std::string_view area, std::string_view message);

inline void Info(std::string_view area, std::string_view message) { Write(Level::Info, area, message); }
inline void Warning(std::string_view area, std::string_view message) { Write(Level::Warning, area, message); }
inline void Error(std::string_view area, std::string_view message) { Write(Level::Error, area, message); }

} // namespace SupportLog

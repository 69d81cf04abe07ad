#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Draws a Code 128 width string as a bitmap (PBM) with quiet zones and reads it back with
// zbarimg, an independent decoder.
namespace ZbarImage {

inline void WriteSymbol(const std::string& path, std::string_view widths, int moduleDots = 3)
{
    const int quiet = 10 * moduleDots;
    std::string row(quiet, '0');
    bool bar = true;
    for (const char digit : widths) {
        row.append((digit - '0') * moduleDots, bar ? '1' : '0');
        bar = !bar;
    }
    row.append(quiet, '0');
    std::ofstream out(path, std::ios::binary);
    const int height = 40;
    out << "P1\n" << row.size() << ' ' << height << '\n';
    for (int y = 0; y < height; ++y)
        out << row << '\n';
}

// The raw text of each symbol zbarimg finds, or nothing when it cannot be run.
inline std::optional<std::vector<std::string>> Decode(const std::string& path)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string file = path;
    char* argv[] = {const_cast<char*>("zbarimg"), const_cast<char*>("--raw"), const_cast<char*>("-q"),
                    const_cast<char*>("--nodbus"), file.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "zbarimg", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    // zbarimg ends with 4 when it finds no symbol; anything else but 0 is a failure to run.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 4))
        return std::nullopt;
    std::vector<std::string> symbols;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        symbols.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return symbols;
}

} // namespace ZbarImage

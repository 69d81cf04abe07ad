#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The HTTP test server (http_test_server.py) in a process of its own, on a free
// loopback port. It ends when this object goes, or by itself when the test dies. With a
// folder, it serves that folder's files as pages under /files/.
class HttpTestServer {
public:
    explicit HttpTestServer(std::string filesFolder = {})
        : HttpTestServer("http_test_server.py", filesFolder.empty() ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{filesFolder})
    {
    }

    // Another script of tests/support that prints its port first, with its arguments.
    HttpTestServer(const std::string& scriptName, std::vector<std::string> arguments)
    {
        int toServer[2];
        int fromServer[2];
        if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toServer[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], STDOUT_FILENO);
        std::string script = std::string(VELMO_SOURCE_DIR) + "/tests/support/" + scriptName;
        char python[] = "python3";
        std::vector<char*> argv{python, script.data()};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toServer[0]);
        close(fromServer[1]);
        m_toServer = toServer[1];
        if (spawned != 0) {
            m_pid = -1;
            close(fromServer[0]);
            return;
        }
        m_port = ReadPort(fromServer[0]);
        close(fromServer[0]);
    }

    ~HttpTestServer()
    {
        if (m_toServer >= 0)
            close(m_toServer);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // 0 when the server did not start.
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    static int ReadPort(int fd)
    {
        std::string line;
        char c = 0;
        pollfd ready{fd, POLLIN, 0};
        while (poll(&ready, 1, 10000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return c == '\n' ? std::atoi(line.c_str()) : 0;
    }

    pid_t m_pid = -1;
    int m_toServer = -1;
    int m_port = 0;
};

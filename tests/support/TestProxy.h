#pragma once

#include "HttpTestServer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// A forward proxy on loopback (http_proxy.py) for one test. With credentials
// ("user:password") it answers 407 until a request carries them; each host=target pair
// sends requests for that made-up host to target, reachable only through the proxy.
class TestProxy {
public:
    explicit TestProxy(const std::string& credentials = {}, const std::vector<std::string>& targets = {})
        : m_record(std::filesystem::temp_directory_path()
                   / ("velmo-proxy-" + std::to_string(getpid()) + "-" + std::to_string(++Count()) + ".log")),
          m_process("http_proxy.py", Arguments(m_record.string(), credentials, targets))
    {
    }

    ~TestProxy()
    {
        std::error_code ignored;
        std::filesystem::remove(m_record, ignored);
    }

    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    int Port() const { return m_process.Port(); }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(Port()); }

    // What passed, in order: "METHOD URL" for each request forwarded, "407 METHOD URL"
    // for each refused for want of credentials.
    std::vector<std::string> Record() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    static int& Count()
    {
        static int count = 0;
        return count;
    }

    static std::vector<std::string> Arguments(const std::string& record, const std::string& credentials,
                                              const std::vector<std::string>& targets)
    {
        std::vector<std::string> arguments{record, credentials};
        arguments.insert(arguments.end(), targets.begin(), targets.end());
        return arguments;
    }

    std::filesystem::path m_record;
    HttpTestServer m_process;
};

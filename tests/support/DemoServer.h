#pragma once

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The bundled demo back end (tools/demo-server) for one test: started with python3 on a
// free loopback port, ready once it answers, stopped when the object goes. Throws
// std::runtime_error when it cannot be started.
class DemoServer {
public:
    struct Answer {
        long status = 0; // 0: no answer at all
        std::string body;
    };

    struct Request {
        std::string method;
        std::string path;
        std::string body; // raw bytes as received
        // The fields of the path's query as the server read them: name -> values.
        std::map<std::string, std::vector<std::string>> query;
    };

    // extraArguments: further command-line options, e.g. {"--refuse-login", "..."};
    // "--https" serves HTTPS with an authority of its own (CaFile).
    explicit DemoServer(const std::vector<std::string>& extraArguments = {})
    {
        static int counter = 0;
        m_folder = std::filesystem::temp_directory_path()
            / ("velmo-demo-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const std::string portFile = (m_folder / "port").string();

        std::vector<std::string> arguments = {FindPython(), std::string(VELMO_SOURCE_DIR) + "/tools/demo-server/server.py",
                                              "--port", "0", "--port-file", portFile};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        m_https = std::find(extraArguments.begin(), extraArguments.end(), "--https") != extraArguments.end();
        if (m_https)
            arguments.insert(arguments.end(), {"--tls-folder", (m_folder / "tls").string()});
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Compiled modules go to a shared cache outside the source tree.
        std::vector<std::string> environment = {"PYTHONPYCACHEPREFIX="
                                                + (std::filesystem::temp_directory_path() / "velmo-demo-pycache").string()};
        for (char** variable = environ; *variable; ++variable) {
            if (std::string_view(*variable).rfind("PYTHONPYCACHEPREFIX=", 0) != 0)
                environment.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("demo server: fork failed");
        if (m_pid == 0) {
            // Never outlives a crashed test (strictly: the thread that started it).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_port == 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                throw std::runtime_error("demo server: exited before listening");
            }
            std::ifstream(portFile) >> m_port;
            if (m_port == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    Stop();
                    throw std::runtime_error("demo server: no port after 30 s");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (Get("/control/ping").body != "ok") {
            Stop();
            throw std::runtime_error("demo server: does not answer");
        }
    }

    ~DemoServer()
    {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    int Port() const { return m_port; }
    // What the client keeps as its server address ([ServerUrlInfo] ServerUrl).
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string Url(const std::string& path) const { return Scheme() + "://" + Address() + path; }
    std::string Scheme() const { return m_https ? "https" : "http"; }
    // The authority that an HTTPS server's certificate is issued by.
    std::string CaFile() const { return (m_folder / "tls" / "ca.pem").string(); }
    std::string InterfaceUrl() const { return Url("/cbs/interface.php"); }

    Answer Get(const std::string& path) const { return Transfer(path, nullptr); }
    Answer Post(const std::string& path, const std::string& body) const { return Transfer(path, &body); }

    // Changes the server's behaviour (see tools/demo-server/README.md); true when accepted.
    bool Control(const nlohmann::json& orders) const { return Post("/control", orders.dump()).status == 200; }

    // Every request the server recorded, in arrival order.
    std::vector<Request> Requests() const
    {
        const nlohmann::json listed = nlohmann::json::parse(Get("/control/requests").body);
        std::vector<Request> requests;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            requests.push_back({listed[i].at("method").get<std::string>(), listed[i].at("path").get<std::string>(),
                                Get("/control/requests/" + std::to_string(i)).body,
                                listed[i].at("query").get<std::map<std::string, std::vector<std::string>>>()});
        }
        return requests;
    }

    // Raw bodies of the requests to the interface, in arrival order.
    std::vector<std::string> InterfaceBodies() const
    {
        std::vector<std::string> bodies;
        for (const Request& request : Requests()) {
            if (request.path == "/cbs/interface.php")
                bodies.push_back(request.body);
        }
        return bodies;
    }

    // The client's "VelmoConfig.cfg" for this server: its address, the interface name and
    // the shared scrambling settings.
    std::string ClientConfig() const { return Get("/control/client-config").body; }

private:
    static std::string FindPython()
    {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= folders.size()) {
            const std::size_t end = std::min(folders.find(':', start), folders.size());
            const std::string candidate = folders.substr(start, end - start) + "/python3";
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        throw std::runtime_error("demo server: python3 not found");
    }

    static size_t Collect(char* data, size_t size, size_t count, void* target)
    {
        static_cast<std::string*>(target)->append(data, size * count);
        return size * count;
    }

    Answer Transfer(const std::string& path, const std::string* body) const
    {
        Answer answer;
        CURL* curl = curl_easy_init();
        const std::string url = Url(path);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        const std::string caFile = CaFile();
        if (m_https)
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DemoServer::Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
        if (body) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        }
        if (curl_easy_perform(curl) == CURLE_OK)
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_easy_cleanup(curl);
        return answer;
    }

    void Stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_port = 0;
    bool m_https = false;
};

#pragma once

#include "DemoServer.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

// The demo back end's upload address, and what it received there.
class UploadServer {
public:
    std::string UploadUrl() const { return m_server.Url("/cbs/upload.php"); }
    DemoServer& Server() { return m_server; }

    // One element per upload request, in arrival order: {"data", "rows", "status"}.
    nlohmann::json Uploads() const { return nlohmann::json::parse(m_server.Get("/control/uploads").body); }
    // For each upload, in order, the number of the connection it came on.
    std::vector<int> UploadConnections() const
    {
        return nlohmann::json::parse(m_server.Get("/control/upload-connections").body).get<std::vector<int>>();
    }

    // An upload address on loopback where nothing listens.
    static std::string AwayUrl()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/cbs/upload.php";
    }

private:
    DemoServer m_server;
};

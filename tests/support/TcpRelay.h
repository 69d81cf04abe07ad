/*
 * Forwards bytes between accepted clients and a target port, using one background thread that runs
 * a poll loop. The constructor binds the port before that thread starts, so the port number is
 * known once construction ends. Stopping and starting record the wanted state under a mutex, wake
 * the loop through a pipe and block until the loop has applied it. The connection table therefore
 * needs no lock: the thread alone touches it until the destructor has joined it.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Passes TCP connections from a loopback port of its own to a target port, so that a test
// can take a server off the network and bring it back while the server keeps its state.
// Stopped, the port refuses connections and open ones are cut; started, it listens on
// the same port again.
class TcpRelay {
public:
    explicit TcpRelay(int targetPort) : m_targetPort(targetPort)
    {
        if (pipe2(m_wake, O_CLOEXEC) != 0)
            throw std::runtime_error("relay: no pipe");
        Listen();
        m_thread = std::thread([this] { Run(); });
    }

    ~TcpRelay()
    {
        // Set before the wake-up, because the loop blocks in poll without a timeout and tests the
        // flag when it comes round.
        m_quit = true;
        Wake();
        m_thread.join();
        CloseAll();
        close(m_wake[0]);
        close(m_wake[1]);
    }

    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int Port() const { return m_port; }

    void Stop() { Order(false); }
    void Start() { Order(true); }

private:
    void Order(bool listening)
    {
        std::unique_lock lock(m_lock);
        m_wantListening = listening;
        // Cleared under the lock that the relay's thread needs to report completion, so the report
        // cannot be missed before the wait begins.
        m_done = false;
        Wake();
        // Carried out by the relay's thread; wait until it has been.
        m_doneChanged.wait(lock, [this] { return m_done; });
    }

    void Wake() { (void)!write(m_wake[1], "x", 1); }

    void Listen()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        // Connections that were cut can linger in TIME_WAIT on this port, and binding it again
        // could then fail.
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // 0 the first time, so the system picks a free port; getsockname reads it back and a later
        // start binds the same number.
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 16) != 0)
            throw std::runtime_error("relay: cannot listen");
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }

    int ConnectTarget() const
    {
        const int target = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_targetPort));
        if (connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(target);
            return -1;
        }
        return target;
    }

    void CloseAll()
    {
        // Both ends of a connection are keys, so closing the keys alone closes each descriptor
        // once.
        for (const auto& [fd, peer] : m_peers)
            close(fd);
        m_peers.clear();
        if (m_listener >= 0)
            close(m_listener);
        m_listener = -1;
    }

    void Run()
    {
        while (!m_quit) {
            std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}};
            if (m_listener >= 0)
                watched.push_back({m_listener, POLLIN, 0});
            for (const auto& [fd, peer] : m_peers)
                watched.push_back({fd, POLLIN, 0});
            if (poll(watched.data(), watched.size(), -1) <= 0)
                continue;
            if (watched[0].revents) {
                // One read may drain several wake-ups; the bytes carry no meaning, as the state is
                // in the members.
                char drained[64];
                (void)!read(m_wake[0], drained, sizeof drained);
                std::lock_guard lock(m_lock);
                if (!m_done) {
                    if (!m_wantListening)
                        CloseAll();
                    else if (m_listener < 0)
                        Listen();
                    m_done = true;
                    m_doneChanged.notify_all();
                }
                // The order may have closed descriptors listed in watched, so the list is built
                // anew.
                continue;
            }
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (!watched[i].revents)
                    continue;
                if (watched[i].fd == m_listener) {
                    const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                    const int target = client >= 0 ? ConnectTarget() : -1;
                    // The client is already accepted here, so with the target unreachable it sees
                    // a closed connection, not a refused one.
                    if (target < 0) {
                        if (client >= 0)
                            close(client);
                        continue;
                    }
                    // With client 7 and target 8 the map holds 7 -> 8 and 8 -> 7, so Forward finds
                    // the peer from either side.
                    m_peers[client] = target;
                    m_peers[target] = client;
                } else if (m_peers.count(watched[i].fd)) {
                    // An earlier Forward in this round may have closed this descriptor as a peer,
                    // hence the lookup. The listener comes first in watched, so a client accepted
                    // in this round cannot have reused a number closed in it.
                    Forward(watched[i].fd);
                }
            }
        }
    }

    void Forward(int from)
    {
        const int to = m_peers[from];
        char buffer[16384];
        const ssize_t got = read(from, buffer, sizeof buffer);
        // End of stream, a read error or a short write ends both directions; half-closed
        // connections are not kept.
        if (got > 0 && write(to, buffer, static_cast<size_t>(got)) == got)
            return;
        close(from);
        close(to);
        m_peers.erase(from);
        m_peers.erase(to);
    }

    const int m_targetPort;
    int m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::map<int, int> m_peers;
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::mutex m_lock;
    std::condition_variable m_doneChanged;
    bool m_wantListening = true;
    // True at first, since the constructor itself has listened and no order is pending.
    bool m_done = true;
};

#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Fetches icons into the cache, several at once. Addresses are added in the order the
// menus place their entries; each cache path is fetched once, trying its addresses in
// that order until one arrives, so the first address that can be fetched wins a name that
// several entries share. A path where a file (or folder) already exists is not fetched.
class CIconFetcher {
public:
    // At most this many downloads at the same time (1: one after another).
    explicit CIconFetcher(int maxConcurrent);

    // address and path: code page 936 address, file path as the HTTP client takes it.
    void Add(const std::string& address, const std::string& path);
    // Runs the downloads added so far and returns when all have ended.
    void FetchAll();

private:
    struct Job {
        std::string path;
        std::vector<std::string> addresses;
    };

    void Run(std::size_t index);

    int m_maxConcurrent;
    std::vector<Job> m_jobs;
    // Every path added: its job, or kNoJob when nothing is to be fetched for it.
    std::map<std::string, std::size_t> m_pathJobs;
    static constexpr std::size_t kNoJob = static_cast<std::size_t>(-1);
};

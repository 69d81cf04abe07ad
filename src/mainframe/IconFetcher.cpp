/*
 * Collects downloads by target path and then runs them on a few threads. Add builds the job list
 * on the calling thread; FetchAll lets its workers draw jobs from a shared counter and returns
 * after joining them, so Add must not be called meanwhile.
 */
#include "mainframe/IconFetcher.h"

#include "net/Net.h"
#include "protocol/ServerAddress.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <thread>

CIconFetcher::CIconFetcher(int maxConcurrent) : m_maxConcurrent(std::max(1, maxConcurrent)) {}

void CIconFetcher::Add(const std::string& address, const std::string& path)
{
    if (address.empty() || path.empty())
        return;
    const auto [known, added] = m_pathJobs.try_emplace(path, kNoJob);
    // A path stays known after its batch, so one whose download failed is not tried again by this
    // object.
    if (added) {
        std::error_code ignored;
        if (!std::filesystem::exists(path, ignored)) {
            known->second = m_jobs.size();
            m_jobs.push_back({path, {address}});
        }
        return;
    }
    if (known->second == kNoJob)
        return;
    std::vector<std::string>& addresses = m_jobs[known->second].addresses;
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
        addresses.push_back(address);
}

void CIconFetcher::FetchAll()
{
    // The atomic counter gives each job to exactly one worker, so the job list is read without a
    // lock.
    std::atomic<std::size_t> next{0};
    const auto work = [this, &next] {
        for (std::size_t index = next++; index < m_jobs.size(); index = next++)
            Run(index);
    };
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(m_maxConcurrent), m_jobs.size());
    {
        std::vector<std::jthread> helpers;
        try {
            // Counting starts at 1 because the calling thread is a worker too; it does all the
            // work if no helper starts.
            for (std::size_t i = 1; i < workers; ++i)
                helpers.emplace_back(work);
        } catch (const std::exception&) {
            // Fewer threads than asked for: those there are share the work.
        }
        work();
    }
    // The helpers have been joined at the end of the block above, so no worker still reads the
    // jobs.
    m_jobs.clear();
    for (auto& [path, job] : m_pathJobs)
        job = kNoJob;
}

void CIconFetcher::Run(std::size_t index)
{
    const Job& job = m_jobs[index];
    for (const std::string& address : job.addresses) {
        CNet net;
        net.SetLimits(Transfer::kIcon);
        if (net.DownloadFile_Get(ServerAddress(address).c_str(), job.path.c_str(), nullptr, nullptr))
            return;
    }
}

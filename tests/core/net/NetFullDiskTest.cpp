#include "net/Net.h"

#include "HttpTestServer.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// While it lives, no file of this process may grow past limit bytes: writes beyond fail
// as they do on a full disk, instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_oldAction);
        getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        rlimit lowered = m_oldLimit;
        lowered.rlim_cur = limit;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        sigaction(SIGXFSZ, &m_oldAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool IsSet() const { return m_set; }

private:
    struct sigaction m_oldAction {};
    rlimit m_oldLimit{};
    bool m_set = false;
};

constexpr rlim_t kRoom = 64 * 1024;

struct FullDiskCase {
    const char* name;
    std::size_t bodySize;
    bool post;
    bool fits;
};

void PrintTo(const FullDiskCase& c, std::ostream* out)
{
    *out << c.name;
}

class NetFullDisk : public ::testing::TestWithParam<FullDiskCase> {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<HttpTestServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override { ASSERT_NE(s_server->Port(), 0) << "the test server did not start"; }

    bool Download(const std::string& path)
    {
        const std::string url = s_server->Url(path);
        CNet net;
        net.SetLimits(Transfer::kPdf);
        return GetParam().post ? net.DownloadFile_Post(url.c_str(), m_target.c_str(), nullptr, nullptr)
                               : net.DownloadFile_Get(url.c_str(), m_target.c_str(), nullptr, nullptr);
    }

    static inline std::unique_ptr<HttpTestServer> s_server;
    TestFolder m_folder;
    std::string m_target = m_folder.File("document.pdf");
};

// A body the disk cannot hold, whether the write fails as bytes arrive or only when the
// last of them is flushed, is reported as failed and leaves the file as it was; one that
// just fits is kept.
TEST_P(NetFullDisk, DownloadFailsAndLeavesNoHalfFile)
{
    const FullDiskCase& c = GetParam();
    const std::string path = "/large?size=" + std::to_string(c.bodySize);
    for (const bool oldFileThere : {false, true}) {
        SCOPED_TRACE(oldFileThere ? "over an old file" : "no old file");
        if (oldFileThere)
            TestFolder::Write(m_target, "the document printed before");
        {
            const FileSizeLimit full(kRoom);
            ASSERT_TRUE(full.IsSet());
            EXPECT_EQ(Download(path), c.fits);
        }
        const bool fileThere = oldFileThere || c.fits;
        EXPECT_EQ(m_folder.Names(), fileThere ? std::vector<std::string>{"document.pdf"} : std::vector<std::string>{});
        if (c.fits)
            EXPECT_EQ(std::filesystem::file_size(m_target), c.bodySize);
        else if (oldFileThere)
            EXPECT_EQ(TestFolder::Read(m_target), "the document printed before");
        std::filesystem::remove(m_target);
    }
    // With room again the same download succeeds.
    EXPECT_TRUE(Download(path));
    EXPECT_EQ(std::filesystem::file_size(m_target), GetParam().bodySize);
}

INSTANTIATE_TEST_SUITE_P(Bodies, NetFullDisk,
    ::testing::Values(
        FullDiskCase{"JustFitsByGet", kRoom, false, true},
        FullDiskCase{"OneByteTooManyByGet", kRoom + 1, false, false},
        FullDiskCase{"OneByteTooManyByPost", kRoom + 1, true, false},
        FullDiskCase{"FarTooLargeByGet", 16 * kRoom, false, false},
        FullDiskCase{"FarTooLargeByPost", 16 * kRoom, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

/*
 * Uploads sheets to a local test server and checks what arrived, what the hooks were told and
 * which status was left. A workbook is loaded, its first sheet goes to UploadSheet, and the rows
 * travel in chunks, one request after another, until the last is accepted or something stops the
 * import. The server records each upload, and the tests read those records back afterwards.
 * UploadSheet's return value does not mean success: it is also true after a refusal or a lost
 * connection, and the status tells these apart.
 */
#include "services/import/ImportRequest.h"

#include "HostileWorkbooks.h"
#include "ImportWorkbook.h"
#include "UploadServer.h"

#include "net/Net.h"
#include "services/workbook/FirstSheet.h"
#include "services/workbook/Workbook.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test gets its own workbook, counters and progress list, while the server is shared by the
// whole suite. The suites derived from this one start and end a server of their own through the
// same static pointer, which works because suites run one after another.
class ImportRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<UploadServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        CNet::SetTimeouts(5, 5);
        // The server outlives a single test, so its recorded requests and any order to refuse or
        // close are cleared first. Otherwise one test's uploads would count in the next.
        ASSERT_TRUE(s_server->Server().Control({{"clear_requests", true}, {"upload_refuse", nullptr},
                                                {"upload_close_from", nullptr}}));
    }

    // The first sheet of a workbook with count numbered data rows.
    const CSheet& NumberedSheet(std::size_t count)
    {
        // The workbook is a member and not a local, so it is still there while the test uses the
        // returned sheet. The checks are EXPECT because the ASSERT macros work only in functions
        // that return nothing.
        EXPECT_TRUE(m_workbook.LoadFromMemory(NumberedWorkbook(count))) << m_workbook.Error();
        const CSheet* sheet = FirstSheet(m_workbook);
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }

    CImportRequest::Hooks RecordingHooks()
    {
        // The third hook stays empty, so an import runs to its own end unless a test sets
        // `stopping`. The others capture the fixture and must not be called after it is gone.
        return {[this] { ++m_unreachableTold; },
                [this](std::size_t sent, std::size_t total) { m_progress.emplace_back(sent, total); }, {}};
    }

    // The "no" values of each upload's rows, in order.
    static std::vector<std::vector<std::string>> UploadedNumbers()
    {
        std::vector<std::vector<std::string>> uploads;
        for (const nlohmann::json& upload : s_server->Uploads()) {
            std::vector<std::string> numbers;
            for (const nlohmann::json& row : upload.at("rows"))
                numbers.push_back(row.at("no").get<std::string>());
            // A chunk without rows still adds an empty list, so the closing empty upload remains
            // visible in comparisons.
            uploads.push_back(numbers);
        }
        return uploads;
    }

    // Both ends are included: Numbers(11, 12) gives "11" and "12".
    static std::vector<std::string> Numbers(int first, int last)
    {
        std::vector<std::string> numbers;
        for (int i = first; i <= last; ++i)
            numbers.push_back(std::to_string(i));
        return numbers;
    }

    static inline std::unique_ptr<UploadServer> s_server;
    CWorkbook m_workbook;
    int m_unreachableTold = 0;
    std::vector<std::pair<std::size_t, std::size_t>> m_progress;
};

TEST_F(ImportRequestTest, TenRowsByFiveEndWithAnEmptyChunk)
{
    CImportRequest request(s_server->UploadUrl(), 5);
    EXPECT_TRUE(request.UploadSheet(NumberedSheet(10), RecordingHooks()));
    EXPECT_EQ(request.GetStatus(), CImportRequest::kAllAccepted);
    // Ten rows by five divide evenly, and the import still sends a third request with an empty
    // array. Dropping it as needless would break what the server is sent for such sheets.
    EXPECT_EQ(UploadedNumbers(), (std::vector<std::vector<std::string>>{Numbers(1, 5), Numbers(6, 10), {}}));
    EXPECT_EQ(s_server->Uploads()[2]["data"], "[]");
    // Progress counts data rows, not chunks, and is told after each accepted chunk. The empty one
    // therefore repeats {10, 10}.
    EXPECT_EQ(m_progress, (std::vector<std::pair<std::size_t, std::size_t>>{{5, 10}, {10, 10}, {10, 10}}));
    EXPECT_EQ(m_unreachableTold, 0);
}

TEST_F(ImportRequestTest, TwelveRowsByFiveEndWithTheTwoLeft)
{
    CImportRequest request(s_server->UploadUrl(), 5);
    EXPECT_TRUE(request.UploadSheet(NumberedSheet(12), RecordingHooks()));
    EXPECT_EQ(request.GetStatus(), CImportRequest::kAllAccepted);
    EXPECT_EQ(UploadedNumbers(), (std::vector<std::vector<std::string>>{Numbers(1, 5), Numbers(6, 10), Numbers(11, 12)}));
    const nlohmann::json first = s_server->Uploads()[0]["rows"][0];
    // The row number is the sheet's own, counted from one: three rows stand above the data, so the
    // first data row is "4". Numbers are sent as JSON strings.
    EXPECT_EQ(first, (nlohmann::json{{"rownum", "4"}, {"no", "1"}, {"name", "name 1"}}));
}

TEST_F(ImportRequestTest, ChunksArriveInOrderOverOneConnection)
{
    CImportRequest request(s_server->UploadUrl(), 10);
    EXPECT_TRUE(request.UploadSheet(NumberedSheet(205), RecordingHooks()));
    EXPECT_EQ(request.GetStatus(), CImportRequest::kAllAccepted);
    std::vector<std::vector<std::string>> expected;
    // The last of the 21 chunks starts at 201 and is cut off at 205, so it has five rows.
    for (int first = 1; first <= 205; first += 10)
        expected.push_back(Numbers(first, std::min(first + 9, 205)));
    EXPECT_EQ(UploadedNumbers(), expected);
    const std::vector<int> connections = s_server->UploadConnections();
    ASSERT_EQ(connections.size(), 21u);
    // The set keeps distinct connections only, so a size of one means that all 21 requests shared
    // the same one.
    EXPECT_EQ(std::set<int>(connections.begin(), connections.end()).size(), 1u) << ::testing::PrintToString(connections);
}

// A chunk size of zero is taken as one. Two rows then make 2 / 1 + 1 = 3 uploads, the last of them
// empty.
TEST_F(ImportRequestTest, FewerThanOneRowPerChunkSendsOneAtATime)
{
    CImportRequest request(s_server->UploadUrl(), 0);
    EXPECT_TRUE(request.UploadSheet(NumberedSheet(2), RecordingHooks()));
    EXPECT_EQ(UploadedNumbers(), (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {}}));
}

TEST_F(ImportRequestTest, ASheetWithoutDataRowsSendsNothingAndTellsNothing)
{
    CImportRequest request(s_server->UploadUrl(), 5);
    // False means there is no outcome to tell the user. Here there are no chunks at all, so not
    // even an empty one is sent.
    EXPECT_FALSE(request.UploadSheet(NumberedSheet(0), RecordingHooks()));
    EXPECT_TRUE(s_server->Uploads().empty());
}

// Chunks count from zero, so refusing chunk 1 means that two uploads reach the server: the
// accepted one and the refused one.
struct RefusalCase {
    const char* name;
    int refusedChunk;
    const char* remark;
    int status;
    std::size_t uploads;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class ImportRequestRefusal : public ImportRequestTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ImportRequestRefusal, StopsAtTheRefusedChunkWithTheStatusReached)
{
    const RefusalCase& c = GetParam();
    ASSERT_TRUE(s_server->Server().Control({{"upload_refuse", {{"chunk", c.refusedChunk}, {"remark", c.remark}}}}));
    CImportRequest request(s_server->UploadUrl(), 5);
    EXPECT_TRUE(request.UploadSheet(NumberedSheet(12), RecordingHooks()));
    // The status depends on whether an earlier chunk was accepted. Refusing the first leaves
    // nothing uploaded, while refusing a later one leaves the rows before it on the server.
    EXPECT_EQ(request.GetStatus(), c.status);
    EXPECT_EQ(request.GetMessage(), c.remark);
    EXPECT_EQ(s_server->Uploads().size(), c.uploads) << "nothing after the refused chunk";
    // The refused chunk reached the server but is not reported as progress, hence one fewer.
    EXPECT_EQ(m_progress.size(), c.uploads - 1);
    const std::vector<int> connections = s_server->UploadConnections();
    EXPECT_EQ(std::set<int>(connections.begin(), connections.end()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ImportRequestRefusal,
                         ::testing::Values(RefusalCase{"firstChunk", 0, "运单号重复", CImportRequest::kNothingUploaded, 1},
                                           RefusalCase{"secondChunk", 1, "第 9 行缺少收件人", CImportRequest::kFailedAfterAccepted, 2},
                                           RefusalCase{"lastChunkNoRemark", 2, "", CImportRequest::kFailedAfterAccepted, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TooLargeCase {
    const char* name;
    // A function rather than the bytes themselves, so that a large workbook is built only when its
    // own test runs.
    std::string (*workbook)();
    int rowsPerChunk;
    int status;
    const char* message;
    std::size_t uploads;
};

void PrintTo(const TooLargeCase& c, std::ostream* out) { *out << c.name; }

class ImportRequestTooLarge : public ImportRequestTest, public ::testing::WithParamInterface<TooLargeCase> {};

// A chunk whose JSON would pass 16 MiB is not sent, nor any after it, and the rows are
// named; the import never holds much more than that chunk's worth.
TEST_P(ImportRequestTooLarge, IsNotSentAndNamesItsRows)
{
    const TooLargeCase& c = GetParam();
    ASSERT_TRUE(m_workbook.LoadFromMemory(c.workbook())) << m_workbook.Error();
    const CSheet* sheet = FirstSheet(m_workbook);
    ASSERT_NE(sheet, nullptr);
    CImportRequest request(s_server->UploadUrl(), c.rowsPerChunk);
    EXPECT_TRUE(request.UploadSheet(*sheet, RecordingHooks()));
    EXPECT_EQ(request.GetStatus(), c.status);
    // The message is made on the client, as no server answer exists for a chunk that was not sent.
    EXPECT_EQ(request.GetMessage(), c.message);
    EXPECT_EQ(s_server->Uploads().size(), c.uploads);
    EXPECT_EQ(m_unreachableTold, 0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A bound of zero turns the check off. The peak never falls, so memory used by tests that ran
    // earlier in the same process counts too.
    if (MEMORY_BOUND_KB > 0)
        EXPECT_LT(usage.ru_maxrss, MEMORY_BOUND_KB) << "kilobytes at most, this process's whole life";
}

// In the first case one row's headings alone take 16 * 60,000 = 960,000 letters, so the limit is
// passed after some 18 of the chunk's 1,000 rows. Building the whole chunk before measuring it
// would take close to 1 GB. In the second, 5 * 64 * 65,535 letters come to about 20 MiB. Its first
// five data rows, sheet rows 4 to 8, are accepted, so the message names rows 9 to 13.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ImportRequestTooLarge,
    ::testing::Values(
        // About 1 MB on disk: 2,000 rows declared and none stored, each with the same 16
        // headings of 60,000 letters, make 1.9 GB of JSON.
        TooLargeCase{"longHeadingsOverManyRows", [] { return LongHeadingsWorkbook(16, 60000, 2003); }, 1000,
                     CImportRequest::kNothingUploaded, "第 4 至 1003 行的数据超过单次上传的上限 16 MiB，这些行及其后的行都未上传", 0},
        // The second chunk's rows repeat one long text in 64 cells each: 20 MiB of JSON.
        TooLargeCase{"longValuesAfterAnAcceptedChunk", [] { return RepeatedTextWorkbook(5, 5, 64, 65535); }, 5,
                     CImportRequest::kFailedAfterAccepted, "第 9 至 13 行的数据超过单次上传的上限 16 MiB，这些行及其后的行都未上传",
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

// A workbook written by xlwt with texts GBK cannot hold, some 16-bit (beyond the basic
// plane too), some 8-bit Latin-1: the server receives every one unchanged.
TEST_F(ImportRequestTest, TextsBeyondGbkArriveUnchanged)
{
    ASSERT_TRUE(m_workbook.Load(UNICODE_WORKBOOK)) << m_workbook.Error();
    const CSheet* sheet = FirstSheet(m_workbook);
    ASSERT_NE(sheet, nullptr);
    CImportRequest request(s_server->UploadUrl(), 1);
    EXPECT_TRUE(request.UploadSheet(*sheet, RecordingHooks()));
    EXPECT_EQ(request.GetStatus(), CImportRequest::kAllAccepted);
    const nlohmann::json uploads = s_server->Uploads();
    // Two data rows, one per chunk, and the empty chunk that ends an even division.
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0]["rows"], nlohmann::json::parse(R"([{"rownum": "4", "编号": "1", "姓名": "王𠀀明 䶮",
        "表情": "😀", "拉丁": "naïve", "希腊": "Ωμέγα", "分数": "½"}])"));
    EXPECT_EQ(uploads[1]["rows"], nlohmann::json::parse("[{\"rownum\": \"5\", \"编号\": \"2\", \"姓名\": \"𠀀\", "
                                                        "\"表情\": \"a😀b\", \"拉丁\": \"½ naïve\", "
                                                        "\"希腊\": \"line\u2028para\u2029end\", "
                                                        "\"分数\": \"O'Brien \\\\ 'x'\"}]"));
    // Written as they are, not as \u escapes.
    EXPECT_NE(uploads[0]["data"].get<std::string>().find("\"王𠀀明 䶮\""), std::string::npos);
}

// The server takes the second chunk and closes the connection the first came on without
// answering: that chunk fails, and is never sent again on a new connection, since the
// server may have stored it.
TEST_F(ImportRequestTest, AConnectionClosedMidWayFailsItsChunkWhichIsNotSentAgain)
{
    ASSERT_TRUE(s_server->Server().Control({{"upload_close_from", 1}}));
    CImportRequest request(s_server->UploadUrl(), 5);
    EXPECT_TRUE(request.UploadSheet(NumberedSheet(12), RecordingHooks()));
    EXPECT_EQ(request.GetStatus(), CImportRequest::kFailedAfterAccepted);
    // No answer came, so there is no remark to pass on. The lost connection is told through the
    // hook instead, and the empty message avoids a second text.
    EXPECT_EQ(request.GetMessage(), "");
    EXPECT_EQ(m_unreachableTold, 1);
    // The server did receive rows 6 to 10, once. A repeat would show as a third list here, and so
    // would rows 11 and 12 had the import gone on.
    EXPECT_EQ(UploadedNumbers(), (std::vector<std::vector<std::string>>{Numbers(1, 5), Numbers(6, 10)}));
}

TEST_F(ImportRequestTest, AServerAwayIsToldOnceAndNothingMoreIsSent)
{
    CImportRequest request(UploadServer::AwayUrl(), 5);
    EXPECT_TRUE(request.UploadSheet(NumberedSheet(12), RecordingHooks()));
    EXPECT_EQ(request.GetStatus(), CImportRequest::kNothingUploaded);
    EXPECT_EQ(request.GetMessage(), "");
    // Three chunks were due, but the first failure ends the import, so the hook is called once and
    // not per chunk.
    EXPECT_EQ(m_unreachableTold, 1);
}

TEST_F(ImportRequestTest, AStoppedImportSendsNoFurtherChunkAndTellsNothing)
{
    CImportRequest request(s_server->UploadUrl(), 5);
    CImportRequest::Hooks hooks = RecordingHooks();
    // Progress is recorded once a chunk has been accepted, so this turns true between the first
    // chunk and the second. The first is sent in full, and the other two are not begun.
    hooks.stopping = [this] { return !m_progress.empty(); };
    // A stopped import returns false, like a sheet without data, even though five rows are already
    // on the server.
    EXPECT_FALSE(request.UploadSheet(NumberedSheet(12), hooks));
    EXPECT_EQ(UploadedNumbers(), (std::vector<std::vector<std::string>>{Numbers(1, 5)}));
}

} // namespace

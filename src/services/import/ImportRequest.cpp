/*
 * Runs one import: the sheet's rows are cut into chunks, and each chunk's encoded body is taken
 * from a converting thread and posted before the next is taken. UploadSheet does nothing for a
 * sheet without data rows; otherwise it times UploadChunks and logs how that ended. Status and
 * message are members written as the loop goes, so they still hold the point reached when an
 * exception leaves it.
 */
#include "services/import/ImportRequest.h"

#include "log/LoggedAddress.h"
#include "log/SupportLog.h"
#include "net/Net.h"
#include "services/import/ChunkBodies.h"
#include "services/import/ImportChunks.h"
#include "services/import/UploadRows.h"
#include "services/workbook/SheetRows.h"

#include <utility>

namespace {

// What the page is told of a chunk too large to send: its rows as a spreadsheet numbers
// them, and that neither they nor any after them went to the server.
std::string TooLarge(const CImportChunks::Rows& rows)
{
    // rows.first counts from zero and needs one added; rows.end is one past the last index and so
    // already that row's number. A range of 3 to 10 reads as rows 4 to 10.
    return "第 " + std::to_string(rows.first + 1) + " 至 " + std::to_string(rows.end) + " 行的数据超过单次上传的上限 "
        + std::to_string(CImportChunks::kMaxJsonBytes / (1024 * 1024)) + " MiB，这些行及其后的行都未上传";
}

} // namespace

CImportRequest::CImportRequest(std::string uploadUrl, int rowsPerChunk)
    : m_uploadUrl(std::move(uploadUrl)), m_rowsPerChunk(rowsPerChunk)
{
}

void CImportRequest::Failed()
{
    // A failure before the first acceptance leaves the status at nothing uploaded.
    if (m_status != kNothingUploaded)
        m_status = kFailedAfterAccepted;
}

bool CImportRequest::UploadSheet(const CSheetRows& sheet, const Hooks& hooks)
{
    const CImportChunks chunks(sheet.RowCount(), m_rowsPerChunk);
    if (chunks.Count() == 0)
        return false;
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = UploadChunks(sheet, chunks, hooks);
    Log(chunks, outcome, std::chrono::steady_clock::now() - started);
    // A failed or too large chunk also gives true, since the page has to hear of it.
    return outcome != Outcome::kStopped;
}

CImportRequest::Outcome CImportRequest::UploadChunks(const CSheetRows& sheet, const CImportChunks& chunks,
                                                     const Hooks& hooks)
{
    CNet net;
    net.SetCancel(hooks.cancel);
    // Leaving the loop early destroys this first, which waits for a conversion still reading sheet
    // and chunks.
    CChunkBodies bodies(sheet, chunks, "data", CImportChunks::kMaxJsonBytes);
    for (std::size_t k = 0; k < chunks.Count(); ++k) {
        if (hooks.stopping && hooks.stopping())
            return Outcome::kStopped;
        const CImportChunks::Rows rows = chunks.Chunk(k);
        CChunkBodies::Body body = bodies.Next();
        if (!body.fits) {
            m_message = TooLarge(rows);
            Failed();
            return Outcome::kTooLarge;
        }
        if (!UploadRows(net, m_uploadUrl, body.text.Pieces(), m_message, hooks.tellUnreachable, hooks.cancel)) {
            // A cancelled upload comes back as false like a failed one, so stopping is asked again
            // before the status is changed.
            if (hooks.stopping && hooks.stopping())
                return Outcome::kStopped;
            Failed();
            return Outcome::kFailed;
        }
        // The pieces posted above point into the body's blocks, so it goes back only when the
        // upload has ended.
        bodies.GiveBack(std::move(body));
        ++m_chunksAccepted;
        if (m_status == kNothingUploaded)
            m_status = kAllAccepted;
        // Chunks go in order, so the end of this one gives the total sent: rows 103 to 203 make
        // 200 data rows.
        if (hooks.chunkAccepted)
            hooks.chunkAccepted(rows.end - CImportChunks::kFirstDataRow, chunks.DataRows());
    }
    return Outcome::kAccepted;
}

// Counts and the outcome only: the server's remark may quote the rows' cells.
void CImportRequest::Log(const CImportChunks& chunks, Outcome outcome, std::chrono::steady_clock::duration took) const
{
    // Indexed by the value of Outcome, so both must keep the same order.
    static constexpr const char* kOutcomes[] = {"all accepted", "a chunk too large to send", "a chunk failed",
                                                "stopped as the client ends"};
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    SupportLog::Write(outcome == Outcome::kAccepted ? SupportLog::Level::Info : SupportLog::Level::Warning, "import",
                      std::to_string(chunks.DataRows()) + " rows in " + std::to_string(chunks.Count())
                          + " chunks to " + LoggedAddress(m_uploadUrl) + ": "
                          + kOutcomes[static_cast<int>(outcome)] + ", " + std::to_string(m_chunksAccepted)
                          + " accepted, status " + std::to_string(m_status) + ", "
                          + std::to_string(milliseconds) + " ms");
}

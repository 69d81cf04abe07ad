#include "services/import/ImportRequest.h"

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
    if (m_status != kNothingUploaded)
        m_status = kFailedAfterAccepted;
}

bool CImportRequest::UploadSheet(const CSheetRows& sheet, const Hooks& hooks)
{
    const CImportChunks chunks(sheet.RowCount(), m_rowsPerChunk);
    if (chunks.Count() == 0)
        return false;
    CNet net;
    net.SetCancel(hooks.cancel);
    CChunkBodies bodies(sheet, chunks, "data", CImportChunks::kMaxJsonBytes);
    for (std::size_t k = 0; k < chunks.Count(); ++k) {
        if (hooks.stopping && hooks.stopping())
            return false;
        const CImportChunks::Rows rows = chunks.Chunk(k);
        CChunkBodies::Body body = bodies.Next();
        if (!body.fits) {
            m_message = TooLarge(rows);
            Failed();
            return true;
        }
        if (!UploadRows(net, m_uploadUrl, body.text.Pieces(), m_message, hooks.tellUnreachable, hooks.cancel)) {
            if (hooks.stopping && hooks.stopping())
                return false;
            Failed();
            return true;
        }
        bodies.GiveBack(std::move(body));
        if (m_status == kNothingUploaded)
            m_status = kAllAccepted;
        if (hooks.chunkAccepted)
            hooks.chunkAccepted(rows.end - CImportChunks::kFirstDataRow, chunks.DataRows());
    }
    return true;
}

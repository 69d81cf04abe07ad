#include "services/import/ImportRequest.h"

#include "services/import/ImportChunks.h"
#include "services/import/UploadRows.h"
#include "services/workbook/Sheet.h"
#include "services/workbook/RowsToJson.h"

#include <sstream>
#include <utility>

CImportRequest::CImportRequest(std::string uploadUrl, int rowsPerChunk)
    : m_uploadUrl(std::move(uploadUrl)), m_rowsPerChunk(rowsPerChunk)
{
}

bool CImportRequest::UploadSheet(const CSheet& sheet, const Hooks& hooks)
{
    const CImportChunks chunks(sheet.RowCount(), m_rowsPerChunk);
    if (chunks.Count() == 0)
        return false;
    for (std::size_t k = 0; k < chunks.Count(); ++k) {
        if (hooks.stopping && hooks.stopping())
            return false;
        const CImportChunks::Rows rows = chunks.Chunk(k);
        std::ostringstream json;
        RowsToJson(json, &sheet, rows.first, rows.end);
        if (!UploadRows(m_uploadUrl, "data", json.view(), m_message, hooks.tellUnreachable, hooks.cancel)) {
            if (hooks.stopping && hooks.stopping())
                return false;
            if (m_status != kNothingUploaded)
                m_status = kFailedAfterAccepted;
            return true;
        }
        if (m_status == kNothingUploaded)
            m_status = kAllAccepted;
        if (hooks.chunkAccepted)
            hooks.chunkAccepted(rows.end - CImportChunks::kFirstDataRow, chunks.DataRows());
    }
    return true;
}

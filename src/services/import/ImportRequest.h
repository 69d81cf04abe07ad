#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

class CImportChunks;
class CSheetRows;
class CTransferCancel;

// One import of a sheet's rows: where they go, how many per request, and how it has gone
// so far. Status and message are kept as the uploads go, so that an error raised half way
// can still be told with the status reached.
class CImportRequest {
public:
    enum Status {
        kNothingUploaded = 0,
        kAllAccepted = 1,
        kFailedAfterAccepted = 2,
    };

    // What the uploads need from whoever runs them; each may be empty.
    struct Hooks {
        // The server cannot be reached: the user is told (and has answered).
        std::function<void()> tellUnreachable;
        // A chunk was accepted; rowsSent data rows of dataRows are on the server now.
        std::function<void(std::size_t rowsSent, std::size_t dataRows)> chunkAccepted;
        // True when the import is to end before its next chunk (the application goes).
        std::function<bool()> stopping;
        // Ends the upload in progress at once when cancelled; null for none.
        CTransferCancel* cancel = nullptr;
    };

    // uploadUrl is used unchanged for every request; rowsPerChunk below 1 is taken as 1.
    CImportRequest(std::string uploadUrl, int rowsPerChunk);

    // Posts the sheet's data rows (from row index 3 on), chunk after chunk over one
    // connection, as the form field "data", until every chunk is accepted or one fails or
    // is too large to send. The next chunk is converted while one is on its way. False
    // when there was nothing to tell the page: the sheet has no data rows, or the import
    // was stopped.
    bool UploadSheet(const CSheetRows& sheet, const Hooks& hooks);

    int GetStatus() const { return m_status; }
    const std::string& GetMessage() const { return m_message; }

private:
    // How an upload of chunks ended, for the support log.
    enum class Outcome { kAccepted, kTooLarge, kFailed, kStopped };

    Outcome UploadChunks(const CSheetRows& sheet, const CImportChunks& chunks, const Hooks& hooks);
    void Failed();
    void Log(const CImportChunks& chunks, Outcome outcome, std::chrono::steady_clock::duration took) const;

    std::string m_uploadUrl;
    int m_rowsPerChunk;
    int m_status = kNothingUploaded;
    std::string m_message;
    std::size_t m_chunksAccepted = 0;
};

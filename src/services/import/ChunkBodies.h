#pragma once

#include "services/import/FormBody.h"
#include "services/import/ImportChunks.h"
#include "services/workbook/RowsToJson.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class CSheetRows;

// The form bodies of an import's chunks, "key=" and the chunk's JSON text percent-encoded,
// made in order on a thread of their own one chunk ahead: while one chunk goes to the
// server the next is converted, and no more, so that two chunks are held at most. The
// bodies given back are made again in the same blocks, so that an import takes the
// memory of two chunks from the heap once, not for each chunk.
class CChunkBodies {
public:
    struct Body {
        // False when the chunk's JSON text would be longer than the limit; text is then empty.
        bool fits = true;
        CFormBody text;
    };

    // sheet and chunks must outlive this. A chunk whose JSON would take more than
    // maxJsonBytes is not made, nor any after it.
    CChunkBodies(const CSheetRows& sheet, const CImportChunks& chunks, std::string_view key, std::size_t maxJsonBytes);
    // Waits for the conversion under way, if any, to end.
    ~CChunkBodies();
    CChunkBodies(const CChunkBodies&) = delete;
    CChunkBodies& operator=(const CChunkBodies&) = delete;

    // The body of the next chunk, once it is made; the one after it is begun then. Throws
    // what its conversion raised (std::bad_alloc when memory ran short).
    Body Next();
    // A body taken with Next and sent, for its room to be used again.
    void GiveBack(Body body);

private:
    void Convert(std::stop_token stop);
    Body Make(std::size_t chunk);

    const CImportChunks& m_chunks;
    const CRowsJson m_json;
    const std::size_t m_maxJsonBytes;
    const std::string m_key;

    std::mutex m_lock;
    std::condition_variable m_changed;
    // The chunk made and not yet taken, or what its conversion raised.
    std::optional<Body> m_ready;
    std::exception_ptr m_error;
    std::optional<Body> m_spare;
    std::jthread m_thread;
};

#include "services/import/ChunkBodies.h"



#include <utility>

namespace {

// Encodes the JSON text into the body as the writer hands it over, so that the text is
// never held whole beside its encoding.
class FormValueSink final : public CJsonTextWriter::CSink {
public:
    explicit FormValueSink(CFormBody& body) : m_body(body) {}
    void Take(std::string_view text) override { m_body.AppendEncoded(text); }

private:
    CFormBody& m_body;
};

} // namespace

CChunkBodies::CChunkBodies(const CSheetRows& sheet, const CImportChunks& chunks, std::string_view key,
                           std::size_t maxJsonBytes)
    : m_chunks(chunks), m_json(sheet, maxJsonBytes), m_maxJsonBytes(maxJsonBytes), m_key(key),
      m_thread([this](std::stop_token stop) { Convert(std::move(stop)); })
{
}

CChunkBodies::~CChunkBodies()
{
    {
        std::lock_guard lock(m_lock);
        m_thread.request_stop();
    }
    m_changed.notify_all();
}

CChunkBodies::Body CChunkBodies::Make(std::size_t chunk)
{
    const CImportChunks::Rows rows = m_chunks.Chunk(chunk);
    // Rows that cannot fit are known before any of them is written.
    if (m_json.LeastSize(rows.first, rows.end) > m_maxJsonBytes)
        return {false, {}};
    Body body;
    {
        std::lock_guard lock(m_lock);
        if (m_spare)
            body = std::move(*m_spare);
        m_spare.reset();
    }
    body.text.Clear();
    body.text.Append(m_key);
    body.text.Append("=");
    FormValueSink sink(body.text);
    if (!m_json.Write(sink, rows.first, rows.end))
        return {false, {}};
    body.fits = true;
    return body;
}

void CChunkBodies::Convert(std::stop_token stop)
{
    for (std::size_t chunk = 0; chunk < m_chunks.Count() && !stop.stop_requested(); ++chunk) {
        std::optional<Body> body;
        std::exception_ptr error;
        try {
            body = Make(chunk);
        } catch (...) {
            error = std::current_exception();
        }
        const bool last = !body || !body->fits;
        std::unique_lock lock(m_lock);
        m_ready = std::move(body);
        m_error = error;
        m_changed.notify_all();
        if (last)
            return;
        // The next chunk is begun once this one is on its way.
        m_changed.wait(lock, [&] { return (!m_ready && !m_error) || stop.stop_requested(); });
    }
}

void CChunkBodies::GiveBack(Body body)
{
    std::lock_guard lock(m_lock);
    m_spare = std::move(body);
}

CChunkBodies::Body CChunkBodies::Next()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_ready || m_error; });
    if (m_error)
        std::rethrow_exception(m_error);
    Body body = std::move(*m_ready);
    m_ready.reset();
    m_changed.notify_all();
    return body;
}

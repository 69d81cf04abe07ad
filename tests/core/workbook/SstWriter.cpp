/*
 * Collects strings into a list of record payloads, writing at the end of the last one and opening
 * another when it has no room. The first payload starts with 8 bytes set aside for the two counts.
 * Records fills them in on a copy, so more strings can be added after a call.
 */
#include "SstWriter.h"

#include "BiffRecords.h"

#include <algorithm>

CSstWriter::CSstWriter(std::size_t maxPayload) : m_maxPayload(maxPayload), m_payloads(1, std::string(8, '\0')) {}

void CSstWriter::Raw(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (Room() == 0)
            m_payloads.emplace_back();
        const std::size_t take = std::min(Room(), bytes.size());
        m_payloads.back().append(bytes.substr(0, take));
        bytes.remove_prefix(take);
    }
}

void CSstWriter::Add(std::u16string_view text, bool wide, const Options& options)
{
    ++m_count;
    std::uint8_t flags = wide ? 0x01 : 0x00;
    std::string header = Biff::U16(static_cast<std::uint16_t>(text.size()));
    std::string extra;
    if (options.runs) {
        flags |= 0x08;
        extra += Biff::U16(options.runs);
    }
    if (options.phoneticBytes) {
        flags |= 0x04;
        extra += Biff::U32(options.phoneticBytes);
    }
    header += Biff::U8(flags) + extra;
    // A header takes 3 to 9 bytes and is never divided: with 2 bytes left it moves whole to a new
    // payload.
    if (Room() < header.size())
        m_payloads.emplace_back();
    m_payloads.back() += header;

    while (!text.empty()) {
        const std::size_t width = wide ? 2 : 1;
        // One byte left cannot hold a 16-bit unit and stays unused. The width may change here, so
        // the loop starts again to measure by the new one.
        if (Room() < width) {
            m_payloads.emplace_back();
            if (options.wideAfterSplit)
                wide = *options.wideAfterSplit;
            m_payloads.back() += Biff::U8(wide ? 1 : 0);
            continue;
        }
        const std::size_t take = std::min(text.size(), Room() / (wide ? 2 : 1));
        m_payloads.back() += Biff::Chars(text.substr(0, take), wide);
        text.remove_prefix(take);
    }
    Raw(std::string(4 * std::size_t{options.runs}, '\x01'));
    Raw(std::string(options.phoneticBytes, '\x02'));
}

std::string CSstWriter::Records(std::optional<std::uint32_t> uniqueCount) const
{
    std::string out;
    for (std::size_t i = 0; i < m_payloads.size(); ++i) {
        std::string payload = m_payloads[i];
        if (i == 0)
            payload.replace(0, 8, Biff::U32(m_count) + Biff::U32(uniqueCount.value_or(m_count)));
        out += Biff::Record(i == 0 ? 0x00FC : 0x003C, payload);
    }
    return out;
}

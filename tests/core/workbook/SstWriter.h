#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes a shared string table as an SST record and CONTINUE records of at most
// maxPayload bytes each, splitting strings the way Excel does: a string's header stays
// in one record, characters that go on in the next record are preceded by a byte giving
// their width, formatting runs and phonetic data go on without one.
class CSstWriter {
public:
    explicit CSstWriter(std::size_t maxPayload = 8224);

    struct Options {
        // Width of characters that go on in a CONTINUE record, when not that of the start.
        std::optional<bool> wideAfterSplit;
        std::uint16_t runs = 0;
        std::uint32_t phoneticBytes = 0;
    };
    void Add(std::u16string_view text, bool wide, const Options& options);
    void Add(std::u16string_view text, bool wide) { Add(text, wide, Options{}); }
    // The records, with the given string count (by default the number added).
    std::string Records(std::optional<std::uint32_t> uniqueCount = std::nullopt) const;

private:
    std::size_t Room() const { return m_maxPayload - m_payloads.back().size(); }
    void Raw(std::string_view bytes);

    std::size_t m_maxPayload;
    std::vector<std::string> m_payloads;
    std::uint32_t m_count = 0;
};

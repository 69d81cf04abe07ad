/*
 * Lays out the stream in two passes, because the global part holds the offsets of sheets that come
 * after it.
 */
#include "TestWorkbook.h"

#include "BiffRecords.h"

namespace {

std::string Globals(const std::string& globalRecords, const std::vector<TestSheet>& sheets,
                    const std::vector<std::uint32_t>& offsets)
{
    std::string out = Biff::WorkbookBof();
    for (std::size_t i = 0; i < sheets.size(); ++i)
        out += Biff::BoundSheet(offsets[i], sheets[i].name, sheets[i].wideName, sheets[i].type);
    return out + globalRecords + Biff::Eof();
}

} // namespace

std::string BuildWorkbookStream(const std::string& globalRecords, const std::vector<TestSheet>& sheets)
{
    std::vector<std::uint32_t> offsets(sheets.size(), 0);
    // The zero offsets only serve to measure the global part. Its length does not depend on their
    // values, so the second call gives the same size and the offsets hold.
    std::size_t at = Globals(globalRecords, sheets, offsets).size();
    std::string parts;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        offsets[i] = static_cast<std::uint32_t>(at + parts.size());
        parts += Biff::WorksheetBof() + sheets[i].records + Biff::Eof();
    }
    return Globals(globalRecords, sheets, offsets) + parts;
}

CompoundFile BuildWorkbookFile(std::string stream, std::size_t minSize, const CompoundOptions& options)
{
    // Padding comes after the last EOF; a longer stream is never cut.
    if (stream.size() < minSize)
        stream.resize(minSize, '\0');
    return BuildCompoundFile({{u"Workbook", std::move(stream)}}, options);
}

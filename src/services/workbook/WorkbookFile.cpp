/*
 * Tells the two workbook formats apart by their leading bytes and loads the first sheet through
 * the matching reader. For .xls the CWorkbook is owned here and m_sheet merely points into it; for
 * .xlsx m_sheet itself owns what it needs.
 */
#include "services/workbook/WorkbookFile.h"

#include "services/workbook/FirstSheet.h"
#include "services/workbook/Workbook.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace {

constexpr std::array<unsigned char, 8> kCompoundFile = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::array<unsigned char, 4> kZipEntry = {'P', 'K', 0x03, 0x04};

} // namespace

CWorkbookFile::CWorkbookFile() = default;
CWorkbookFile::~CWorkbookFile() = default;

CWorkbookFile::Format CWorkbookFile::DetectFormat(const std::filesystem::path& path)
{
    // A file that cannot be opened yields zero bytes and so ends as Unknown.
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 8> start{};
    in.read(reinterpret_cast<char*>(start.data()), start.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got >= kCompoundFile.size() && std::equal(kCompoundFile.begin(), kCompoundFile.end(), start.begin()))
        return Format::Xls;
    if (got >= kZipEntry.size() && std::equal(kZipEntry.begin(), kZipEntry.end(), start.begin()))
        return Format::Xlsx;
    return Format::Unknown;
}

bool CWorkbookFile::Load(const std::filesystem::path& path)
{
    // m_sheet may point into m_xls, so it is cleared first.
    m_sheet.reset();
    m_xls.reset();
    m_error.clear();
    // Anything that is not an .xlsx goes to the .xls reader, which says what is wrong with it.
    if (DetectFormat(path) == Format::Xlsx)
        return LoadXlsxFirstSheet(path, m_sheet, m_error);
    m_xls = std::make_unique<CWorkbook>();
    if (!m_xls->Load(path)) {
        m_error = m_xls->Error();
        return false;
    }
    // A workbook without a usable first sheet still counts as loaded: the result is true, m_sheet
    // stays null and m_error says why.
    if (const CSheet* sheet = ::FirstSheet(*m_xls))
        m_sheet = std::shared_ptr<const CSheetRows>(std::shared_ptr<void>(), sheet);
    else
        m_error = m_xls->Error().empty() ? "the workbook has no worksheet" : m_xls->Error();
    return true;
}

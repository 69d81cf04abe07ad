#include "services/workbook/WorkbookFile.h"

#include "services/workbook/FirstSheet.h"
#include "services/workbook/RowsToJson.h"
#include "services/workbook/Workbook.h"

#include <array>
#include <fstream>

namespace {

constexpr std::array<unsigned char, 8> kCompoundFile = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::array<unsigned char, 4> kZipEntry = {'P', 'K', 0x03, 0x04};

class CXlsSheetRows : public CSheetRows {
public:
    explicit CXlsSheetRows(const CSheet& sheet) : m_sheet(sheet) {}
    std::size_t RowCount() const override { return m_sheet.RowCount(); }
    void WriteJson(std::ostream& stream, std::size_t first, std::size_t end) override
    {
        RowsToJson(stream, &m_sheet, first, end);
    }

private:
    const CSheet& m_sheet;
};

} // namespace

struct CWorkbookFile::Xls {
    CWorkbook workbook;
};

CWorkbookFile::CWorkbookFile() = default;
CWorkbookFile::~CWorkbookFile() = default;

CWorkbookFile::Format CWorkbookFile::DetectFormat(const std::filesystem::path& path)
{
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
    m_sheet.reset();
    m_xls.reset();
    switch (DetectFormat(path)) {
    case Format::Xlsx:
        return LoadXlsxFirstSheet(path, m_sheet, m_error);
    case Format::Xls:
        break;
    case Format::Unknown:
        // The workbook reader says what is wrong with it.
        break;
    }
    m_xls = std::make_unique<Xls>();
    if (!m_xls->workbook.Load(path)) {
        m_error = m_xls->workbook.Error();
        return false;
    }
    if (const CSheet* sheet = ::FirstSheet(m_xls->workbook))
        m_sheet = std::make_unique<CXlsSheetRows>(*sheet);
    else
        m_error = m_xls->workbook.Error().empty() ? "the workbook has no worksheet" : m_xls->workbook.Error();
    return true;
}

#pragma once

#include "services/workbook/Cell.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CCompoundStream;
class CRecordReader;
class CSheet;

// Fills a sheet from its part of the workbook stream: the records from its BOF at offset
// up to the matching EOF. Records of embedded parts (charts) are passed over.
class CSheetReader {
public:
    static bool Read(const CCompoundStream& stream, std::uint64_t offset, CSheet& sheet, std::string& error);

private:
    CSheetReader(CRecordReader& reader, CSheet& sheet, std::string& error);

    bool Run();
    bool Fail(const char* reason);
    bool Handle();
    bool HandleCell(std::uint16_t type, const unsigned char* data, std::size_t size);
    bool HandleFormula(std::uint16_t row, std::uint16_t column, const unsigned char* data, std::size_t size);
    bool HandleString();
    void HandleDimensions(const unsigned char* data, std::size_t size);
    void Extend(std::size_t row, std::size_t column);
    void Add(std::uint16_t row, std::size_t column, std::uint8_t flags, std::uint32_t value);
    void AddNumber(std::uint16_t row, std::size_t column, double number, CellKind kind = CellKind::Number);
    void AddRk(std::uint16_t row, std::size_t column, std::uint32_t rk);
    bool ReadText(std::size_t at, std::uint32_t& index, bool& wide);
    void ResolveSharedTexts();

    CRecordReader& m_reader;
    CSheet& m_sheet;
    std::string& m_error;
    std::size_t m_dimensionRows = 0;
    std::size_t m_dimensionColumns = 0;
    std::size_t m_usedRows = 0;
    std::size_t m_usedColumns = 0;
    std::size_t m_pendingString;
    std::u16string m_scratch;
};

#pragma once

#include "CompoundFileBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

// A BIFF8 workbook stream put together for tests: the global part (BOF, one BOUNDSHEET
// per sheet, whatever records are given, EOF) and then each sheet's part.
struct TestSheet {
    std::u16string name;
    bool wideName = false;
    // The sheet's records between its BOF and EOF.
    std::string records;
    std::uint8_t type = 0;
};

std::string BuildWorkbookStream(const std::string& globalRecords, const std::vector<TestSheet>& sheets);

// The stream in a compound file, padded first to at least minSize bytes.
CompoundFile BuildWorkbookFile(std::string stream, std::size_t minSize = 0, const CompoundOptions& options = {});

#pragma once

#include <cstdint>
#include <string>

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// A fresh random GUID (version 4).
Guid NewGuid();

// The GUID's fields in upper-case hexadecimal, each padded with blanks to its width
// (8, 4, 4, then 2 for each of the eight bytes), followed by ".TMP".
std::string GuidFileName(const Guid& guid);

// A new file path in the temporary PDF folder, named after a fresh GUID.
std::string NewPrintTempPath();

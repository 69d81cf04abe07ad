/*
 * Makes names for temporary print files from random GUIDs. NewPrintTempPath draws a GUID, formats
 * it and appends the name to the temporary folder's path. It only builds the path; no file is
 * created or looked for.
 */
#include "services/print/PrintTempFile.h"

#include "config/ConfigData.h"

#include <cstdio>
#include <random>

Guid NewGuid()
{
    std::random_device random;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    std::uint8_t bytes[16];
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(byte(random));
    // The masks keep the random low bits and set the fixed high ones: 0xA7 becomes 0x47 here, and
    // 0xFF becomes 0xBF in byte 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 1

    Guid guid{};
    guid.data1 = static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.data4[i] = bytes[8 + i];
    return guid;
}

std::string GuidFileName(const Guid& guid)
{
    // The name takes 32 digits or blanks, ".TMP" and the closing zero, 37 bytes in all.
    char name[64];
    std::snprintf(name, sizeof name, "%8X%4X%4X%2X%2X%2X%2X%2X%2X%2X%2X.TMP", static_cast<unsigned>(guid.data1),
                  static_cast<unsigned>(guid.data2), static_cast<unsigned>(guid.data3),
                  static_cast<unsigned>(guid.data4[0]), static_cast<unsigned>(guid.data4[1]),
                  static_cast<unsigned>(guid.data4[2]), static_cast<unsigned>(guid.data4[3]),
                  static_cast<unsigned>(guid.data4[4]), static_cast<unsigned>(guid.data4[5]),
                  static_cast<unsigned>(guid.data4[6]), static_cast<unsigned>(guid.data4[7]));
    return name;
}

std::string NewPrintTempPath()
{
    // The two are joined as they stand, so the folder's path has to end with its separator.
    return CConfigData::GetInstance()->GetTempPathA() + GuidFileName(NewGuid());
}

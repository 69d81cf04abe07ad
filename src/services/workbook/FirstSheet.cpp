/*
 * Finds the sheet at index 0 by name, trying the 8-bit form first.
 */
#include "FirstSheet.h"

const CSheet* FirstSheet(CWorkbook& workbook)
{
    if (const auto name8 = workbook.GetSheetName8(0))
        return workbook.GetSheet(*name8);
    if (const auto name16 = workbook.GetSheetName16(0))
        return workbook.GetSheet(*name16);
    return nullptr;
}

#pragma once

#include "Workbook.h"

// The first sheet as the import finds it: by its 8-bit name, or by its 16-bit name when
// it is stored in that form. Null when the workbook has no sheet.
const CSheet* FirstSheet(CWorkbook& workbook);

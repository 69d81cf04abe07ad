#pragma once

#include <string>
#include <utility>
#include <vector>

// The bytes of a zip file holding the given entries (name, content), deflated, made with
// libzip in memory, for tests of workbooks that no writer would make.
std::string BuildZip(const std::vector<std::pair<std::string, std::string>>& entries);

// The parts of a one-sheet .xlsx workbook around the given sheet and shared strings parts
// (no shared strings part when strings is empty), with the sheet kept as sheetPart.
std::vector<std::pair<std::string, std::string>> XlsxParts(const std::string& sheetXml, const std::string& stringsXml = {},
                                                           const std::string& sheetPart = "xl/worksheets/sheet1.xml");

// A worksheet part with the given content inside sheetData, and what comes before it.
std::string SheetXml(const std::string& rows, const std::string& before = {});

// Hostile and damaged workbooks, each of which the reader refuses when it loads them.
// A package whose one sheet inflates to 64 MiB of blanks, about a thousandfold.
std::string ZipBombWorkbook();
// A workbook whose shared strings declare entities that would expand to 10^7 bytes.
std::string EntityExpansionWorkbook();
// A workbook whose workbook part lists no sheet.
std::string WorkbookWithoutWorksheets();

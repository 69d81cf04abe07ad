/*
 * Builds .xlsx workbooks in memory for tests, as lists of (part name, content) pairs that become
 * zip bytes in a last step. XlsxParts lays out the package around a sheet's XML, which SheetXml
 * can wrap, and BuildZip packs the list. Because the parts stay plain pairs until then, one can be
 * replaced, dropped or broken before packing. A failure to open, add to or close the archive
 * throws std::runtime_error.
 */
#include "XlsxPackageBuilder.h"

#include <zip.h>

#include <stdexcept>

std::string BuildZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's hold on the buffer, so this second reference keeps the
    // finished bytes readable until the zip_source_free below.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot make a zip in memory");
    for (const auto& [name, content] : entries) {
        // The final 0 leaves ownership with the caller, and libzip reads the content only when the
        // archive is closed, so entries must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!data || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("cannot add " + name + " to a zip");
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot finish a zip");
    std::string bytes;
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    bytes.resize(stat.size);
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

std::vector<std::pair<std::string, std::string>> XlsxParts(const std::string& sheetXml, const std::string& stringsXml,
                                                           const std::string& sheetPart)
{
    const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The sheet's target starts with a slash and so counts from the package root, which lets
    // sheetPart lie anywhere; the strings' target is relative to xl/.
    std::string workbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type=")" + ns + R"(/worksheet" Target="/)" + sheetPart + R"("/>)";
    if (!stringsXml.empty())
        workbookRels += R"(<Relationship Id="rId2" Type=")" + ns + R"(/sharedStrings" Target="sharedStrings.xml"/>)";
    workbookRels += "</Relationships>";
    std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type=")" + ns + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")" + ns + R"(">
<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", workbookRels},
        {sheetPart, sheetXml}};
    if (!stringsXml.empty())
        parts.emplace_back("xl/sharedStrings.xml", stringsXml);
    return parts;
}

std::string SheetXml(const std::string& rows, const std::string& before)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + before + "<sheetData>" + rows
        + "</sheetData></worksheet>";
}

std::string ZipBombWorkbook()
{
    // The blanks follow the closing worksheet tag, where XML allows white space, so the sheet
    // stays well-formed and only its size stands out.
    return BuildZip(XlsxParts(SheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)") + std::string(std::size_t{64} << 20, ' ')));
}

std::string EntityExpansionWorkbook()
{
    // Each entity from b to g repeats the one before ten times, so one g is 10^6 copies of a's
    // text and the ten in the string make 10^7.
    const std::string laughs =
        R"(<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">)"
        R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">)"
        R"(<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">)"
        R"(<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">]>)"
        R"(<sst><si><t>&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;</t></si></sst>)";
    return BuildZip(XlsxParts(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"), laughs));
}

std::string WorkbookWithoutWorksheets()
{
    auto parts = XlsxParts(SheetXml(""));
    // Only the workbook part is swapped; the sheet and its relationship stay in the package, but
    // no sheet element names them.
    for (auto& [name, content] : parts)
        if (name == "xl/workbook.xml")
            content = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets/></workbook>)";
    return BuildZip(parts);
}

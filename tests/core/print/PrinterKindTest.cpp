/*
 * Follows a printer kind from the text a page passes to the name of the configured printer. The
 * fixture stores three printer names, then each case goes through MakePrintJob,
 * PrinterKindFromText and ConfiguredPrinter in turn. The upper-casing helper is tested separately,
 * on text with two-byte characters.
 */
#include "config/ConfigData.h"
#include "config/IniFile.h"
#include "services/print/PrintJob.h"
#include "services/print/PrinterKind.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KindCase {
    const char* name;
    std::string text;
    std::string printer; // empty: no kind
};

class PrinterKindLookup : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        // The file name is set before the printers are saved, so that the settings belong to this
        // test's folder.
        CIniFile::GetInstance().SetFileName(m_folder.File("VelmoConfig.cfg"));
        // Three different names, none of them empty: a mixed-up kind shows, and an empty result
        // can only mean that no kind was found.
        CConfigData::SavePrinters("LabelQueue", "BillQueue", "DocQueue");
    }

    TestFolder m_folder;
};

TEST_P(PrinterKindLookup, FindsTheConfiguredPrinter)
{
    // As a page hands it over: through the job's field.
    const PrintJob job = MakePrintJob("", GetParam().text, 0, 0, "");
    const std::optional<PrinterKind> kind = PrinterKindFromText(job.printerKind);
    EXPECT_EQ(kind ? ConfiguredPrinter(*kind) : "", GetParam().printer);
}

// Case is ignored, but the whole text must match: a prefix or a trailing blank finds nothing. The
// last text has 12 + 20 + 12 = 44 characters and both starts and ends with a valid kind, so
// cutting it at either end could not pass unnoticed.
INSTANTIATE_TEST_SUITE_P(Kinds, PrinterKindLookup,
    ::testing::Values(
        KindCase{"Label", "LABELPRINTER", "LabelQueue"},
        KindCase{"LabelLowerCase", "labelprinter", "LabelQueue"},
        KindCase{"BillMixedCase", "BillPrinter", "BillQueue"},
        KindCase{"Doc", "docprinter", "DocQueue"},
        KindCase{"Empty", "", ""},
        KindCase{"Other", "A4PRINTER", ""},
        KindCase{"Prefix", "LABEL", ""},
        KindCase{"TrailingBlank", "LABELPRINTER ", ""},
        KindCase{"OverThirtyOneCharacters", "LABELPRINTER" + std::string(20, 'X') + "LABELPRINTER", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterKindUpperCase, ChangesSingleByteLettersOnly)
{
    // The hyphen and the digit have no upper case and stay.
    EXPECT_EQ(UpperCaseWhole("labelPrinter-1"), "LABELPRINTER-1");
    // 乤 is 81 61: its trail byte is "a" and must stay; 誠 (D5 5C) stays as well.
    EXPECT_EQ(UpperCaseWhole("a\x81\x61z\xD5\x5C"), "A\x81\x61Z\xD5\x5C");
}

} // namespace

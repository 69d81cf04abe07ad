/*
 * Maps a page's printer text to a PrinterKind, and a kind to the printer name configured for it.
 * The text is upper-cased first and then compared whole, so surrounding blanks make it unknown.
 */
#include "services/print/PrinterKind.h"

#include "config/ConfigData.h"
#include "platform/CodePage.h"

std::string UpperCaseWhole(std::string_view text)
{
    std::string upper;
    upper.reserve(text.size());
    // A two-byte character arrives as one piece and is copied as it is. Going byte by byte, 0x81
    // 0x61 would turn into 0x81 0x41, a different character.
    CodePage::ForEachAnsiChar(text, [&upper](std::string_view character) {
        if (character.size() == 1 && character[0] >= 'a' && character[0] <= 'z')
            upper += static_cast<char>(character[0] - 'a' + 'A');
        else
            upper += character;
    });
    return upper;
}

std::optional<PrinterKind> PrinterKindFromText(std::string_view text)
{
    const std::string upper = UpperCaseWhole(text);
    if (upper == "BILLPRINTER")
        return PrinterKind::Bill;
    if (upper == "LABELPRINTER")
        return PrinterKind::Label;
    if (upper == "DOCPRINTER")
        return PrinterKind::Doc;
    return std::nullopt;
}

std::string ConfiguredPrinter(PrinterKind kind)
{
    const CConfigData* config = CConfigData::GetInstance();
    switch (kind) {
    case PrinterKind::Bill:
        return config->GetBillPrinter();
    case PrinterKind::Label:
        return config->GetLabelPrinter();
    case PrinterKind::Doc:
        return config->GetDocPrinter();
    }
    // Reached only with a value outside the enumeration.
    return {};
}

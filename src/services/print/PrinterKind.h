#pragma once

#include <optional>
#include <string>
#include <string_view>

// The three printers a page may ask for.
enum class PrinterKind {
    Bill,
    Label,
    Doc,
};

// text upper-cased a whole character at a time: only single-byte letters change, never
// the trail byte of a double-byte character (code page 936).
std::string UpperCaseWhole(std::string_view text);

// "BILLPRINTER", "LABELPRINTER" or "DOCPRINTER", in any case; empty for any other text.
std::optional<PrinterKind> PrinterKindFromText(std::string_view text);

// The printer configured for kind; empty while none is set.
std::string ConfiguredPrinter(PrinterKind kind);

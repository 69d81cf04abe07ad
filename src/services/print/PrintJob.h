#pragma once

#include <cstdint>
#include <string_view>

// One print request of a page, as queued for the print worker. Texts are code page 936,
// cut at a whole character to fit, always terminated.
struct PrintJob {
    char url[260];         // where the PDF document is downloaded from
    char printerKind[32];  // "BILLPRINTER", "LABELPRINTER" or "DOCPRINTER", in any case
    std::int32_t width;    // page width; Ghostscript gets three times this in points
    std::int32_t height;   // page height, the same way
    char tag[1024];        // the page's own identifier, handed back with the result
};

PrintJob MakePrintJob(std::string_view url, std::string_view printerKind, std::int32_t width, std::int32_t height,
                      std::string_view tag);

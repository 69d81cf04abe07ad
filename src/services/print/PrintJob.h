#pragma once

#include "services/print/PrintResult.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// One print request of a page, as queued for the print worker. Texts are UTF-8, whole.
struct PrintJob {
    // The most each text may hold, in UTF-8 bytes. A request past one of them is refused
    // whole (answered "打印失败", nothing printed), never cut.
    static constexpr std::size_t kMaxUrlBytes = 4096;
    static constexpr std::size_t kMaxPrinterKindBytes = 31;
    static constexpr std::size_t kMaxTagBytes = 4096;

    std::string url;         // where the PDF document is downloaded from
    std::string printerKind; // "BILLPRINTER", "LABELPRINTER" or "DOCPRINTER", in any case
    std::int32_t width = 0;  // page width; the page is printed at three times this in points
    std::int32_t height = 0; // page height, the same way
    std::string tag;         // the page's own identifier, handed back with the result
    // False when a text is past its limit: the job is answered "打印失败" in its turn.
    bool withinLimits = true;
    // Tells the page that asked how the job went, when whoever runs the worker passes the
    // outcome on to it (on the worker's thread, in the order the jobs were queued).
    std::function<void(const PrintJob& job, PrintOutcome outcome)> answer;
};

PrintJob MakePrintJob(std::string_view url, std::string_view printerKind, std::int32_t width, std::int32_t height,
                      std::string_view tag);

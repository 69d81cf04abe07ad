/*
 * Copies a page's request into a PrintJob that owns its texts; a text past its limit is still
 * copied whole and only clears withinLimits.
 */
#include "services/print/PrintJob.h"

PrintJob MakePrintJob(std::string_view url, std::string_view printerKind, std::int32_t width, std::int32_t height,
                      std::string_view tag)
{
    PrintJob job;
    job.url = url;
    job.printerKind = printerKind;
    job.width = width;
    job.height = height;
    job.tag = tag;
    job.withinLimits = url.size() <= PrintJob::kMaxUrlBytes && printerKind.size() <= PrintJob::kMaxPrinterKindBytes
        && tag.size() <= PrintJob::kMaxTagBytes;
    return job;
}

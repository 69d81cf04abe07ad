#include "services/print/PrintJob.h"

#include "services/script/ScriptText.h"

PrintJob MakePrintJob(std::string_view url, std::string_view printerKind, std::int32_t width, std::int32_t height,
                      std::string_view tag)
{
    PrintJob job{};
    ScriptText::CopyToField(job.url, url);
    ScriptText::CopyToField(job.printerKind, printerKind);
    job.width = width;
    job.height = height;
    ScriptText::CopyToField(job.tag, tag);
    return job;
}

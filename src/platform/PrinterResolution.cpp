/*
 * Looks up a printer's resolution through CUPS, with 0 meaning "not found" at each stage. The
 * user's options are tried first, as text through ParseDotsPerInch, and then the printer's
 * default, a typed IPP value. Both ways share one conversion from dots per centimetre. On Windows
 * the lookup answers 0 without asking.
 */
#include "platform/PrinterResolution.h"

#include <charconv>
#include <cmath>

#ifndef _WIN32
#include <cups/cups.h>
#endif

namespace {

constexpr double kCentimetresPerInch = 2.54;

int ToDotsPerInch(int dots, bool perCentimetre)
{
    // Rounded, not cut off: 118 dots per centimetre are 299.72 per inch and give 300.
    return perCentimetre ? static_cast<int>(std::lround(dots * kCentimetresPerInch)) : dots;
}

} // namespace

// Reads a figure, an optional "x" with a second figure, and then exactly a unit. "300x600dpi"
// gives 300, leaves "x600dpi", reads 600, leaves "dpi" and returns 300. A bare "300" has no unit
// and gives 0.
int PrinterResolution::ParseDotsPerInch(std::string_view text)
{
    int dots = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dots);
    if (error != std::errc() || dots <= 0)
        return 0;
    std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
    if (unit.starts_with('x')) {
        int second = 0;
        const auto [after, secondError] = std::from_chars(unit.data() + 1, unit.data() + unit.size(), second);
        // The second figure must be valid, though only the first is returned.
        if (secondError != std::errc() || second <= 0)
            return 0;
        unit = unit.substr(static_cast<std::size_t>(after - unit.data()));
    }
    if (unit == "dpi")
        return dots;
    if (unit == "dpcm")
        return ToDotsPerInch(dots, true);
    return 0;
}

#ifdef _WIN32

// The print engine there paints in the device's own resolution already.
int PrinterResolution::DotsPerInch(const std::string&) { return 0; }

#else

int PrinterResolution::DotsPerInch(const std::string& printerName)
{
    const std::size_t slash = printerName.find('/');
    // "A4/draft" gives the name "A4" and the instance "draft"; without a slash substr takes the
    // whole name.
    const std::string name = printerName.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printerName.substr(slash + 1);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest)
        return 0;

    // The user's options for the printer (lpoptions) come with the destination.
    int dpi = 0;
    // The first option that parses wins; one with an unreadable value leaves dpi at 0, so the next
    // still gets its turn.
    for (const char* option : {"printer-resolution", "Resolution"}) {
        if (const char* value = cupsGetOption(option, dest->num_options, dest->options); value && dpi == 0)
            dpi = ParseDotsPerInch(value);
    }
    if (dpi == 0) {
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            ipp_attribute_t* fallback = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
            if (fallback && ippGetValueTag(fallback) == IPP_TAG_RESOLUTION) {
                int feed = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                const int dots = ippGetResolution(fallback, 0, &feed, &units);
                dpi = dots > 0 ? ToDotsPerInch(dots, units == IPP_RES_PER_CM) : 0;
            }
            cupsFreeDestInfo(info);
        }
    }
    cupsFreeDests(1, dest);
    return dpi;
}

#endif

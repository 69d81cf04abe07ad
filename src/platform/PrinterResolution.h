#pragma once

#include <string>
#include <string_view>

// The resolution a printer prints with for this user, which the print engine does not tell on
// every system.
namespace PrinterResolution {

// Dots per inch: the user's own setting for the printer, else the printer's default; 0 when
// neither can be learnt. A name may carry an instance after a slash ("A4/draft").
int DotsPerInch(const std::string& printerName);

// A resolution as print options write it ("300dpi", "300x600dpi", "118dpcm"): the first
// figure in dots per inch, 0 for anything else.
int ParseDotsPerInch(std::string_view text);

} // namespace PrinterResolution

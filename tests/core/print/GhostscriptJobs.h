#pragma once

#include <string>
#include <vector>

// Print jobs and the parameters the Windows Ghostscript console program gets for each:
// the exact text here, and on Windows what its argument parser reads back from it.
struct GhostscriptJob {
    const char* name;
    long long width;
    long long height;
    std::string printer;
    std::string path;
    std::string parameters;
};

inline const std::string kGhostscriptFixedParameters = "-dNoCancel -dNOPAUSE -dBATCH -q -sDEVICE=mswinpr2  -sOutputFile=";

inline std::vector<GhostscriptJob> GhostscriptJobs()
{
    const std::string& fixed = kGhostscriptFixedParameters;
    return {
        {"Label", 300, 450, "LABEL", "C:\\Temp\\pdfdownload\\  ABCDEF1234456789ABCDEF10203040.TMP",
         "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=300 -dDEVICEHEIGHTPOINTS=450 " + fixed
             + "\"%printer%LABEL\" \"C:\\Temp\\pdfdownload\\  ABCDEF1234456789ABCDEF10203040.TMP\""},
        {"NetworkPrinterWithBlanks", 0, -3, "\\\\print server\\Bill 2", "C:\\T\\a.TMP",
         "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=0 -dDEVICEHEIGHTPOINTS=-3 " + fixed
             + "\"%printer%\\\\print server\\Bill 2\" \"C:\\T\\a.TMP\""},
        {"ChineseName", 630, 891, "\xB1\xEA\xC7\xA9\xB4\xF2\xD3\xA1\xBB\xFA", "C:\\T\\b.TMP",
         "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=630 -dDEVICEHEIGHTPOINTS=891 " + fixed
             + "\"%printer%\xB1\xEA\xC7\xA9\xB4\xF2\xD3\xA1\xBB\xFA\" \"C:\\T\\b.TMP\""},
        // A name cannot end the quoted argument early or swallow the closing quote.
        {"QuoteInName", 3, 3, "A\" -sDEVICE=nullpage \"x", "C:\\T\\c.TMP",
         "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=3 -dDEVICEHEIGHTPOINTS=3 " + fixed
             + "\"%printer%A\\\" -sDEVICE=nullpage \\\"x\" \"C:\\T\\c.TMP\""},
        {"BackslashAtEnd", 3, 3, "Share\\", "C:\\T\\d.TMP",
         "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=3 -dDEVICEHEIGHTPOINTS=3 " + fixed
             + "\"%printer%Share\\\\\" \"C:\\T\\d.TMP\""},
        {"BackslashesBeforeQuotes", 3, 3, "\\\\srv\\\"A4\"\\\"", "C:\\T\\e.TMP",
         "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=3 -dDEVICEHEIGHTPOINTS=3 " + fixed
             + "\"%printer%\\\\srv\\\\\\\"A4\\\"\\\\\\\"\" \"C:\\T\\e.TMP\""},
        // 乗 and ‐ end in the byte 0x5C: no backslash, so nothing is doubled before the quote.
        {"TrailByteBackslashAtEnd", 3, 3, "\xB1\xEA\xC7\xA9\x81\x5C", "C:\\T\\\xA9\x5C.TMP",
         "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=3 -dDEVICEHEIGHTPOINTS=3 " + fixed
             + "\"%printer%\xB1\xEA\xC7\xA9\x81\x5C\" \"C:\\T\\\xA9\x5C.TMP\""},
        {"TrailByteBackslashBeforeQuote", 3, 3, "\x81\x5C\"", "C:\\T\\f.TMP",
         "-dSAFER -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=3 -dDEVICEHEIGHTPOINTS=3 " + fixed
             + "\"%printer%\x81\x5C\\\"\" \"C:\\T\\f.TMP\""},
    };
}

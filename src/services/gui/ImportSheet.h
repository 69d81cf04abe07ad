#pragma once

#include <string>

// Starts an import for the page view that is current now and returns at once: on a
// thread of its own the user picks an Excel 97-2003 workbook, the data rows of its first
// sheet go to uploadUrl, rowsPerChunk rows per request (below 1, one), and the page's
// parseXlsCallback is told how it went. Called on the user-interface thread.
void ImportSheet(const std::string& uploadUrl, int rowsPerChunk);

// Ends the imports that run and waits for their threads; later imports do not start. For
// the application's exit, after its event loop has ended: an import that waits for the
// user-interface thread gets no answer and ends, one that uploads stops before its next
// chunk.
void StopImports();
// Imports may start again after StopImports, for a process that runs the client more than
// once (the GUI tests). The user-interface thread answers them again.
void StartImports();

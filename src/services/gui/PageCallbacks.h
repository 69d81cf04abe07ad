#pragma once

// What the server's pages ask of the client through window.velmo; registered with the
// browser host at start-up. Texts are code page 936. Each returns at once.

// Queues a print of the PDF at url on the printer for printerKind; the page hears of it
// through printLabelCallback.
void PrintDocumentCallBack(const char* url, const char* printerKind, int width, int height, const char* tag);
// Prints the current page, its print dialog confirmed by itself.
void PrintPageCallBack();
// Lets the user pick a workbook whose rows go to uploadUrl, rowsPerChunk at a time.
void ImportSheetCallBack(const char* uploadUrl, int rowsPerChunk);

#pragma once

// Page documents created through the new-document path and not yet closed; a document
// that goes with its main window counts as closed.
extern int g_nOpenPages;
// True only while the close-all-pages command closes the documents.
extern bool g_bClosingAllPages;
// True until the main page has been loaded once: the next view initialised loads it.
extern bool g_bFirstPage;

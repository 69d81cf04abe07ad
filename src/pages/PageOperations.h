#pragma once

class CVelmoView;
class QWidget;

// Page documents created through the new-document path and not yet closed; a document
// that goes with its main window counts as closed.
extern int g_nOpenPages;
// True only while the close-all-pages command closes the documents.
extern bool g_bClosingAllPages;
// True until the main page has been loaded once: the next view initialised loads it.
extern bool g_bFirstPage;

// Opens a new, blank page tab; returns its view, or null when none became active.
CVelmoView* OpenNewPage();

// Closes the last page (which the closing rule otherwise keeps) and opens a fresh main page
// in its place. Used while the main window is hidden.
void ReplaceLastPage(CVelmoView* view, QWidget* mainWindow);

// The application's main window as start-up stored it, or null without one.
QWidget* MainWindow();

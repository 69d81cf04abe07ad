#pragma once

#include "libs/CefRefPtr.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <string>

class ClientHandler;

// What a page can ask of the client. Texts are code page 936, valid only during the call;
// called on the user-interface thread.
using PrintDocumentFunc = void (*)(const char* url, const char* printerKind, int width, int height,
                                   const char* tag);
using PrintPageFunc = void (*)();
using ImportSheetFunc = void (*)(const char* uploadUrl, int rowsPerChunk);

// Gives every page of the default profile window.velmo, through which it reaches the
// callbacks. Call once with the application object in place, before creating browsers.
// 1 when done, 0 when the scripts could not be read.
int InitializeCef();

// The functions that window.velmo.printDocument, printPage and importSheet call. Any of
// them may be null; that call is then ignored.
void CefRegisterPintCallBack(PrintDocumentFunc printDocument, PrintPageFunc printPage,
                             ImportSheetFunc importSheet);

// Creates a browser as a child of parent at rect (parent's whole area when rect is
// empty), loads url (code page 936; nothing when empty) and hands it to handler, which
// GetBrowser then returns. The browser keeps one reference to handler for as long as it
// exists. 1 when created, 0 without parent or handler.
int CreateBrowser(QWidget* parent, const QRect& rect, CefRefPtr<ClientHandler> handler, const std::string& url);

// The application's main window; start-up sets it, page views read it.
extern QPointer<QWidget> __hWndMainWindow__;

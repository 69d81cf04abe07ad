#pragma once

#include "libs/CefRefPtr.h"

#include <QRect>
#include <QWidget>

#include <string>

class ClientHandler;

// Gives every page of the default profile window.velmo, through which it reaches its own
// page's bridge (BrowserPage::Bridge). Call once with the application object in place,
// before creating browsers. 1 when done, 0 when the scripts could not be read.
int InitializeCef();

// Creates a browser as a child of parent at rect (parent's whole area when rect is
// empty), loads url (UTF-8; nothing when empty) and hands it to handler, which
// GetBrowser then returns. The browser keeps one reference to handler for as long as it
// exists. 1 when created, 0 without parent or handler.
int CreateBrowser(QWidget* parent, const QRect& rect, CefRefPtr<ClientHandler> handler, const std::string& url);

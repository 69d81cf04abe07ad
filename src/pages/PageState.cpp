#include "pages/PageState.h"

#include "libs/BrowserHost.h"

int g_nOpenPages = 0;
bool g_bClosingAllPages = false;
bool g_bFirstPage = true;

QWidget* MainWindow() { return __hWndMainWindow__; }

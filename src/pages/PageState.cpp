/*
 * Starts with no page counted and the main page still to load.
 */
#include "pages/PageState.h"

int g_nOpenPages = 0;
bool g_bClosingAllPages = false;
bool g_bFirstPage = true;

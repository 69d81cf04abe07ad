#pragma once

#include <QPointer>

#include <string>

class CVelmoView;

// Runs a script (code page 936) in view's page; any thread may call it. Dropped when the
// view, or its browser, has gone by the time it would run.
void RunPageScript(const QPointer<CVelmoView>& view, const std::string& script);

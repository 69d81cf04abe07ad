// Running a script in a page from a test and waiting for its value.
#pragma once

#include "EventLoopWait.h"
#include "libs/ClientHandler.h"
#include "pages/VelmoView.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace PageScript {

// The script's value, or an invalid one when it gives none within timeoutMs.
inline QVariant Run(QWebEnginePage* page, const QString& script, int timeoutMs = 10000)
{
    auto result = std::make_shared<std::pair<bool, QVariant>>();
    page->runJavaScript(script, [result](const QVariant& value) { *result = {true, value}; });
    if (!EventLoopWait::Until([&] { return result->first; }, timeoutMs))
        return {};
    return result->second;
}

// The same in the page a view shows; an invalid value when it has no browser.
inline QVariant Run(CVelmoView* view, const QString& script)
{
    QWebEngineView* browser = view && view->Handler() ? view->Handler()->GetBrowser().data() : nullptr;
    return browser ? Run(browser->page(), script) : QVariant();
}

} // namespace PageScript

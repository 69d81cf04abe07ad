/*
 * Converts the script to UTF-8 before handing it to the view.
 */
#include "services/gui/RunPageScript.h"

#include "pages/VelmoView.h"
#include "platform/CodePage.h"

void RunPageScript(const QPointer<CVelmoView>& view, const std::string& script)
{
    CVelmoView::ExecuteScript(view, CodePage::AnsiToUtf8(script));
}

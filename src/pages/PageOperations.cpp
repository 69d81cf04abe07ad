#include "pages/PageOperations.h"

#include "pages/PageTemplate.h"
#include "pages/VelmoDoc.h"

CVelmoView* OpenNewPage()
{
    CPageTemplate* pageTemplate = CPageTemplate::Instance();
    if (!pageTemplate)
        return nullptr;
    // The new page's own view: the tab just opened becomes the one in front, but the
    // window system tells of it only while the main window is active.
    CVelmoDoc* document = pageTemplate->OpenDocumentFile();
    return document ? document->GetFirstView() : nullptr;
}

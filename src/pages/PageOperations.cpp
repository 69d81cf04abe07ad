#include "pages/PageOperations.h"

#include "pages/PageTemplate.h"

CVelmoView* OpenNewPage()
{
    CPageTemplate* pageTemplate = CPageTemplate::Instance();
    if (!pageTemplate)
        return nullptr;
    pageTemplate->OpenDocumentFile();
    return pageTemplate->ActiveView();
}

/*
 * Gives the search action its caption and a fixed object name.
 */
#include "mainframe/SearchButton.h"

CSearchButton::CSearchButton(QObject* parent) : QAction(QString::fromUtf8("查询"), parent)
{
    setObjectName("searchButton");
}

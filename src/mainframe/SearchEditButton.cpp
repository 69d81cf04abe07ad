/*
 * Makes a separate edit for each toolbar that asks for one and finds them again through the list
 * QWidgetAction keeps, so there is no second list to maintain.
 */
#include "mainframe/SearchEditButton.h"

#include "mainframe/SearchEdit.h"

#include <QPalette>

CSearchEditButton::CSearchEditButton(QWidget* mainWindow) : QWidgetAction(mainWindow), m_mainWindow(mainWindow)
{
    setObjectName("searchEditButton");
}

QList<CSearchEdit*> CSearchEditButton::Edits() const
{
    QList<CSearchEdit*> edits;
    for (QWidget* widget : createdWidgets()) {
        if (auto* edit = qobject_cast<CSearchEdit*>(widget))
            edits.append(edit);
    }
    return edits;
}

QWidget* CSearchEditButton::createWidget(QWidget* parent)
{
    // The parent is the requesting container, so the search's target window is passed separately.
    auto* edit = new CSearchEdit(parent, m_mainWindow);
    edit->setFixedWidth(kWidth);
    edit->setPlaceholderText(QString::fromUtf8("请输入运单号"));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(201, 201, 201));
    edit->setPalette(palette);
    return edit;
}

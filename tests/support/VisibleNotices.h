#pragma once

#include "libs/NoxtelPopup.h"

#include <QApplication>

#include <algorithm>

// Notices on screen, the first to come nearest the bottom.
inline QList<NoxtelPopup*> VisibleNotices()
{
    QList<NoxtelPopup*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<NoxtelPopup*>(widget); popup && popup->isVisible())
            popups.append(popup);
    }
    std::sort(popups.begin(), popups.end(), [](NoxtelPopup* a, NoxtelPopup* b) { return a->y() > b->y(); });
    return popups;
}

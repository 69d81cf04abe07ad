#pragma once

#include "libs/UserMessage.h"

#include <QVariant>
#include <QWidget>

// The mark by which a second start of the client finds the window to bring forward: the
// login dialog while it is open, then the main frame. A property named after the
// application's title, valued 0x1111.
namespace InstanceMark {

inline constexpr int kValue = 0x1111;

inline void Set(QWidget* window)
{
    window->setProperty(UserMessage::Title().toUtf8().constData(), kValue);
}

inline bool IsSet(const QWidget* window)
{
    return window->property(UserMessage::Title().toUtf8().constData()).toInt() == kValue;
}

} // namespace InstanceMark

#pragma once

#include <QWidget>

// A named part of a dialog; a test cannot go on without it.
template <typename T>
T* Child(QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(name);
    if (!child)
        qFatal("no child %s", name);
    return child;
}

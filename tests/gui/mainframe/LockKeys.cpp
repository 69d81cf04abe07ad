#include "LockKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

bool SetLockIndicator(const char* name, bool on)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Caps Lock and Num Lock follow their locked modifiers, as a key press locks them;
    // Scroll Lock has no modifier and is set as an indicator.
    unsigned modifier = 0;
    if (std::strcmp(name, "Caps Lock") == 0)
        modifier = LockMask;
    else if (std::strcmp(name, "Num Lock") == 0)
        modifier = XkbKeysymToModifiers(display, XK_Num_Lock);
    const Bool done = modifier
        ? XkbLockModifiers(display, XkbUseCoreKbd, modifier, on ? modifier : 0)
        : XkbSetNamedIndicator(display, XInternAtom(display, name, False), True, on ? True : False, False, nullptr);
    XSync(display, False);
    XCloseDisplay(display);
    return done;
}

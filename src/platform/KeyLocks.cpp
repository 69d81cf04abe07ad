/*
 * Asks the system for the state of three lock keys: on Windows from the thread's key state,
 * elsewhere from the X server's named indicators, over one connection that is opened on first use
 * and then kept.
 */
#include "platform/KeyLocks.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <mutex>
#endif

#ifdef _WIN32

KeyLockState ReadKeyLocks()
{
    // The low bit is the toggle; the high bit tells whether the key is held down, so it is masked
    // off.
    return {(GetKeyState(VK_CAPITAL) & 1) != 0, (GetKeyState(VK_NUMLOCK) & 1) != 0,
            (GetKeyState(VK_SCROLL) & 1) != 0};
}

#else

namespace {

// A connection of our own: the toolkit's may not be X11 at all, and this one only asks.
Display* IndicatorDisplay()
{
    static std::once_flag opened;
    static Display* display = nullptr;
    std::call_once(opened, [] { display = XOpenDisplay(nullptr); });
    return display;
}

bool IndicatorOn(Display* display, const char* name)
{
    Bool on = False;
    const Atom atom = XInternAtom(display, name, False);
    // A keyboard without an indicator of this name makes the call itself return False, which reads
    // as off.
    return XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
}

} // namespace

KeyLockState ReadKeyLocks()
{
    Display* display = IndicatorDisplay();
    if (!display)
        return {};
    return {IndicatorOn(display, "Caps Lock"), IndicatorOn(display, "Num Lock"), IndicatorOn(display, "Scroll Lock")};
}

#endif

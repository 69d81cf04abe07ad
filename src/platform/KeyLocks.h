#pragma once

// Whether Caps Lock, Num Lock and Scroll Lock are on, as the keyboard's indicators show.
struct KeyLockState {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// The state now; all off where it cannot be read (no display).
KeyLockState ReadKeyLocks();

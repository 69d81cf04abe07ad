#pragma once

// Turns a keyboard lock indicator of the display ("Caps Lock", "Num Lock", "Scroll Lock")
// on or off, as pressing its key would. False when it cannot.
bool SetLockIndicator(const char* name, bool on);

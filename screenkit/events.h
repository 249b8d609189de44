// The mouse driver calls, the keyboard read and WaitEvent, through which every screen waits.
#pragma once

#include "screenkit/kit.h"

namespace pw::screenkit {

void MouseReset(Kit& kit);  // MousePresent := a mouse answered
void MouseShow(Kit& kit);
void MouseHide(Kit& kit);
void MouseRead(Kit& kit);  // MouseButtons, MouseX, MouseY from one poll

// Waits for a key: Key := its character, ExtKey := its scan code.
void WaitKey(Kit& kit);

// Waits for one key press or click and leaves it in kit.input. While waiting it keeps the
// clock current and, after 2 000 000 idle passes, runs the screen saver; a key beats a click
// in the same pass, and a click returns after a 40 ms delay.
void WaitEvent(Kit& kit);

}  // namespace pw::screenkit

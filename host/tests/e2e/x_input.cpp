/*
 * Sends synthetic pointer and key events through XTest over one display connection, which the
 * destructor closes. Events queue in Xlib's buffer until a method flushes them, and keysyms become
 * keycodes of the server's current layout at each call. ok() must hold before any event is sent,
 * because the methods use the display unchecked.
 */
#include "e2e/x_input.hpp"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quillora::testing {

XInput::~XInput() {
  if (display_) XCloseDisplay(display_);
}

void XInput::right_click(int x, int y) {
  // Screen -1 means the screen the pointer is already on; button 3 is the right one.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display_, 3, True, CurrentTime);
  XTestFakeButtonEvent(display_, 3, False, CurrentTime);
  XFlush(display_);
}

void XInput::move(int x, int y) {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XFlush(display_);
}

void XInput::shift_f10() {
  const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L), f10 = XKeysymToKeycode(display_, XK_F10);
  XTestFakeKeyEvent(display_, shift, True, CurrentTime);
  XTestFakeKeyEvent(display_, f10, True, CurrentTime);
  XTestFakeKeyEvent(display_, f10, False, CurrentTime);
  XTestFakeKeyEvent(display_, shift, False, CurrentTime);
  XFlush(display_);
}

namespace {

void press(Display* display, KeySym symbol, bool down) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
}

}  // namespace

bool XInput::type(const std::vector<KeySym>& symbols) {
  for (const KeySym symbol : symbols) {
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    // Keycode 0 means no key has the symbol; symbols before it have already been typed.
    if (code == 0) return false;
    // Level 0 alone, 1 with Shift, 2 with AltGr, 3 with both.
    int level = 0;
    while (level < 4 && XkbKeycodeToKeysym(display_, code, 0, level) != symbol) ++level;
    // Only the first layout group is searched. Level 3 is binary 11, so both modifiers are held
    // around the key.
    if (level == 4) return false;
    if (level & 1) press(display_, XK_Shift_L, true);
    if (level & 2) press(display_, XK_ISO_Level3_Shift, true);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (level & 2) press(display_, XK_ISO_Level3_Shift, false);
    if (level & 1) press(display_, XK_Shift_L, false);
    XFlush(display_);
  }
  return true;
}

void XInput::ctrl(KeySym letter, bool shift) {
  press(display_, XK_Control_L, true);
  if (shift) press(display_, XK_Shift_L, true);
  // No level lookup here: Shift comes from the argument alone.
  press(display_, letter, true);
  press(display_, letter, false);
  if (shift) press(display_, XK_Shift_L, false);
  press(display_, XK_Control_L, false);
  XFlush(display_);
}

}  // namespace quillora::testing

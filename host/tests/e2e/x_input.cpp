#include "e2e/x_input.hpp"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quillora::testing {

XInput::~XInput() {
  if (display_) XCloseDisplay(display_);
}

void XInput::right_click(int x, int y) {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display_, 3, True, CurrentTime);
  XTestFakeButtonEvent(display_, 3, False, CurrentTime);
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

}  // namespace quillora::testing

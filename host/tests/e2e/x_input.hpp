#pragma once
// Pointer and key events made on the X server itself (XTest), as the physician's own come:
// for what a view that WebDriver drives never does (WebKit shows such a view no context menu).
#include <X11/Xlib.h>

#include <vector>

namespace quillora::testing {

class XInput {
 public:
  XInput() : display_(XOpenDisplay(nullptr)) {}
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  bool ok() const { return display_ != nullptr; }
  // Screen coordinates.
  void right_click(int x, int y);
  // The pointer to a point of the screen.
  void move(int x, int y);
  // The keyboard's way to the context menu of the focused element.
  void shift_f10();
  // Each key that gives the symbol in the server's layout, with Shift or AltGr when its level
  // needs them (a dead key too: its character comes with the next). False when the layout has
  // no key for one of them.
  bool type(const std::vector<KeySym>& symbols);
  // Ctrl (and Shift) with the key of a letter.
  void ctrl(KeySym letter, bool shift = false);

 private:
  Display* display_;
};

}  // namespace quillora::testing

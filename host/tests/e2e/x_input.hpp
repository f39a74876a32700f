#pragma once
// Pointer and key events made on the X server itself (XTest), as the physician's own come:
// for what a view that WebDriver drives never does (WebKit shows such a view no context menu).
#include <X11/Xlib.h>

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
  // The keyboard's way to the context menu of the focused element.
  void shift_f10();

 private:
  Display* display_;
};

}  // namespace quillora::testing

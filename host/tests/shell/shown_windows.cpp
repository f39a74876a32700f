#include "shell/shown_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace quillora::testing {

std::vector<std::string> shown_windows(const std::vector<pid_t>& pids) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {"(no display)"};
  std::vector<std::string> titles;
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; pid_atom != None && i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &value) != Success) {
      continue;
    }
    // Format 32 properties come as longs.
    const bool ours =
        value && items == 1 &&
        std::count(pids.begin(), pids.end(), static_cast<pid_t>(*reinterpret_cast<long*>(value))) > 0;
    if (value) XFree(value);
    if (!ours) continue;
    char* name = nullptr;
    titles.emplace_back(XFetchName(display, children[i], &name) && name ? name : "");
    if (name) XFree(name);
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return titles;
}

}  // namespace quillora::testing

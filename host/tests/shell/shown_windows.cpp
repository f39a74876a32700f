/*
 * Asks the X server which top-level windows given processes have on screen, and whether one of
 * them is stacked above a window the test itself puts up. Both questions walk the root window's
 * direct children and match each viewable one to a process through owner(). shown_windows opens a
 * connection for each call, while CoveringWindow keeps one from constructor to destructor, since
 * its window lives on it.
 */
#include "shell/shown_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace quillora::testing {
namespace {

// The process that owns a top-level window (its _NET_WM_PID), or 0.
pid_t owner(Display* display, Window window) {
  // With True the atom is looked up, not created: None means that no client has named it yet, so
  // no window can carry it.
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) return 0;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &value) != Success) {
    return 0;
  }
  // Format 32 properties come as longs.
  const pid_t pid = value && items == 1 ? static_cast<pid_t>(*reinterpret_cast<long*>(value)) : 0;
  if (value) XFree(value);
  return pid;
}

}  // namespace

CoveringWindow::CoveringWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  display_ = display;
  const Window root = DefaultRootWindow(display);
  window_ = XCreateSimpleWindow(display, root, 0, 0, 1600, 1200, 0, 0, 0);
  XMapRaised(display, window_);
  // Waits until the server has handled both requests, which could otherwise still sit in Xlib's
  // buffer when the constructor returns.
  XSync(display, False);
}

CoveringWindow::~CoveringWindow() {
  if (!display_) return;
  auto* display = static_cast<Display*>(display_);
  XDestroyWindow(display, window_);
  XCloseDisplay(display);
}

// Stacking order alone decides, not position: with children A, cover, B from the bottom up, only B
// is checked against `pids`.
bool CoveringWindow::covered_by(const std::vector<pid_t>& pids) const {
  if (!display_) return false;
  auto* display = static_cast<Display*>(display_);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  bool seen_self = false, covered = false;
  // Bottom to top.
  for (unsigned i = 0; i < count && !covered; ++i) {
    if (children[i] == window_) {
      seen_self = true;
      continue;
    }
    XWindowAttributes attributes{};
    if (!seen_self || !XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable) {
      continue;
    }
    covered = std::count(pids.begin(), pids.end(), owner(display, children[i])) > 0;
  }
  if (children) XFree(children);
  return covered;
}

std::vector<std::string> shown_windows(const std::vector<pid_t>& pids) {
  Display* display = XOpenDisplay(nullptr);
  // An entry rather than an empty list, so that a missing display does not pass for "no windows
  // shown".
  if (!display) return {"(no display)"};
  std::vector<std::string> titles;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    const pid_t pid = owner(display, children[i]);
    if (pid == 0 || std::count(pids.begin(), pids.end(), pid) == 0) continue;
    char* name = nullptr;
    // An untitled window still counts, as an empty string.
    titles.emplace_back(XFetchName(display, children[i], &name) && name ? name : "");
    if (name) XFree(name);
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return titles;
}

}  // namespace quillora::testing

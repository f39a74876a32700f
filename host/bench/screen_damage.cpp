// What changes on an X server's screen, and when, for the page benchmarks' on-screen figure
// (ui/e2e/support/screenWatch.ts): XDamage on the root window says when and where any window was
// drawn; the pixels read there at once (MIT-SHM) say which parts of it changed.
//
//   quillora-screen-damage SECONDS     (the display from DISPLAY and XAUTHORITY)
//
// Writes "ready <width> <height>" once it watches, then one line per changed region of each
// drawing: "<nanoseconds> <x> <y> <w> <h>", where the time (CLOCK_MONOTONIC, the clock of Node's
// process.hrtime) is when the drawing's damage reached this program. A drawing that changed
// nothing writes nothing. It ends after SECONDS, when its standard input closes (the benchmark is
// done, or gone) or when the display does; it exits 1 when it cannot open the display and 2 when
// the server has no DAMAGE or MIT-SHM extension, saying why on standard error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string_view>

#include "screen_changes.hpp"

namespace {

using quillora::bench::ScreenCopy;
using quillora::bench::ScreenRect;

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::int64_t monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

// The display going away (its Xvfb stopped with the browser) ends the watch; Xlib would otherwise
// print its own fatal error.
int on_display_lost(Display*) {
  std::fflush(stdout);
  std::_Exit(0);
}

bool parse_seconds(std::string_view text, int& seconds) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  return error == std::errc() && end == text.data() + text.size() && seconds > 0 && seconds <= 24 * 3600;
}

// True while standard input is open; what arrives on it is read and ignored.
bool input_open(const pollfd& input) {
  if ((input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return true;
  char buffer[256];
  const ssize_t got = read(input.fd, buffer, sizeof buffer);
  return got > 0 || (got < 0 && errno == EINTR);
}

// The root window's pixels, read through one shared segment the size of the screen.
class ScreenReader {
 public:
  explicit ScreenReader(Display* display) : display_(display) {
    const int screen = DefaultScreen(display);
    width_ = DisplayWidth(display, screen);
    height_ = DisplayHeight(display, screen);
    segment_.shmid = shmget(IPC_PRIVATE, std::size_t(width_) * std::size_t(height_) * 4, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return;
    void* address = shmat(segment_.shmid, nullptr, 0);
    if (address != reinterpret_cast<void*>(-1)) segment_.shmaddr = static_cast<char*>(address);
    segment_.readOnly = False;
    attached_ = segment_.shmaddr != nullptr && XShmAttach(display, &segment_);
    XSync(display, False);
    // Gone once both ends have let it go, also should this program end without detaching.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  ~ScreenReader() {
    if (attached_) XShmDetach(display_, &segment_);
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
  }
  ScreenReader(const ScreenReader&) = delete;
  ScreenReader& operator=(const ScreenReader&) = delete;

  bool ready() const { return attached_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The pixels of `area` (within the screen), row after row of `area.width`; null if unreadable.
  const std::uint32_t* read(const ScreenRect& area) {
    const int screen = DefaultScreen(display_);
    XImage* image = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen),
                                    ZPixmap, segment_.shmaddr, &segment_, area.width, area.height);
    if (image == nullptr) return nullptr;
    const bool read = image->bits_per_pixel == 32 && image->bytes_per_line == area.width * 4 &&
                      XShmGetImage(display_, DefaultRootWindow(display_), image, area.x, area.y, AllPlanes);
    image->data = nullptr;  // The segment's, not the image's to free.
    XDestroyImage(image);
    return read ? reinterpret_cast<const std::uint32_t*>(segment_.shmaddr) : nullptr;
  }

 private:
  Display* display_;
  int width_ = 0;
  int height_ = 0;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};

struct Drawing {
  std::int64_t at;
  ScreenRect area;
};

// Takes every damage event already received, each with the time it is taken: reading pixels
// waits for the server, and the events that came meanwhile are timed before the pixels are compared.
void receive(Display* display, int damage_event, const ScreenRect& screen, std::deque<Drawing>& drawings) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != damage_event) continue;
    const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
    const int left = std::clamp<int>(area.x, 0, screen.width);
    const int top = std::clamp<int>(area.y, 0, screen.height);
    const int right = std::clamp<int>(area.x + area.width, 0, screen.width);
    const int bottom = std::clamp<int>(area.y + area.height, 0, screen.height);
    if (right > left && bottom > top)
      drawings.push_back({monotonic_now(), {left, top, right - left, bottom - top}});
  }
}

// Watches until the deadline, the end of standard input or of the display; the exit status.
int watch(Display* display, int damage_event, int seconds) {
  ScreenReader reader(display);
  const ScreenRect screen{0, 0, reader.width(), reader.height()};
  ScreenCopy copy(screen.width, screen.height);
  const std::uint32_t* first = reader.ready() ? reader.read(screen) : nullptr;
  if (first == nullptr) {
    std::fprintf(stderr, "quillora-screen-damage: cannot read the screen through MIT-SHM\n");
    return 2;
  }
  copy.update(screen, first, screen.width);
  // Raw rectangles: an event for every drawing, not one per region until it is acknowledged, so
  // that each frame has its own time.
  const Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
  XSync(display, False);
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  std::printf("ready %d %d\n", screen.width, screen.height);
  std::fflush(stdout);

  const std::int64_t deadline = monotonic_now() + std::int64_t(seconds) * kNanosPerSecond;
  pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  std::deque<Drawing> drawings;
  for (;;) {
    receive(display, damage_event, screen, drawings);
    while (!drawings.empty()) {
      const Drawing drawing = drawings.front();
      drawings.pop_front();
      const std::uint32_t* pixels = reader.read(drawing.area);
      receive(display, damage_event, screen, drawings);
      if (pixels == nullptr) continue;
      for (const ScreenRect& changed : copy.update(drawing.area, pixels, drawing.area.width))
        std::printf("%lld %d %d %d %d\n", static_cast<long long>(drawing.at), changed.x, changed.y,
                    changed.width, changed.height);
    }
    std::fflush(stdout);
    const std::int64_t left = deadline - monotonic_now();
    if (left <= 0) break;
    const int timeout_ms = static_cast<int>(left / 1'000'000) + 1;
    if (poll(watched, 2, timeout_ms) < 0 && errno != EINTR) break;
    if (!input_open(watched[1])) break;
  }
  XDamageDestroy(display, damage);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 0;
  if (argc != 2 || !parse_seconds(argv[1], seconds)) {
    std::fprintf(stderr, "usage: %s SECONDS (1 to 86400)\n", argv[0]);
    return 64;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "quillora-screen-damage: cannot open the display %s\n", name ? name : "(unset)");
    return 1;
  }
  int event_base = 0;
  int error_base = 0;
  int status = 2;
  if (!XDamageQueryExtension(display, &event_base, &error_base) || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "quillora-screen-damage: the X server has no DAMAGE or no MIT-SHM extension\n");
  } else {
    XSetIOErrorHandler(on_display_lost);
    status = watch(display, event_base + XDamageNotify, seconds);
  }
  XCloseDisplay(display);
  return status;
}

#pragma once
// One program per desktop session, as GNOME programs are: the application identifier is
// registered on the session bus (GApplication's uniqueness), and a second launch asks the first
// to bring its window to the front, then ends. Two copies would race on the keyring's rotating
// refresh token. Without a session bus the program runs on its own.
#include <gio/gio.h>

#include <functional>
#include <memory>

namespace quillora::shell {

class PrimaryInstance {
 public:
  // Nothing when another instance holds the identifier: it has been asked to show itself.
  // `unique` false registers nothing (the test program, many of which run at once).
  static std::unique_ptr<PrimaryInstance> claim(bool unique);
  ~PrimaryInstance();
  PrimaryInstance(const PrimaryInstance&) = delete;
  PrimaryInstance& operator=(const PrimaryInstance&) = delete;

  // Run on the main loop each time a later launch asks for the window.
  void on_launch(std::function<void()> show);

 private:
  PrimaryInstance() = default;
  static void activated(GApplication*, gpointer self);

  GApplication* application_ = nullptr;
  std::function<void()> show_;
};

}  // namespace quillora::shell

#pragma once
// What the page keeps in the host's memory so that a new page can take up where a page whose
// web process ended stood: one copy of its state (the screen, the open review), of the
// signed-in session it was kept in, and why the page was loaded again. Never on disk and
// never logged; it goes when the page drops it (the review ended, a sign-out), when the
// session it belongs to ends, and with the process.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// Why the host loaded the page again.
enum class PageRestart { web_process_crashed, web_process_memory };

std::string_view page_restart_code(PageRestart restart);

class PageKeep {
 public:
  // A copy is a few hundred KiB at most (the review's text, its form and its staged files'
  // names); the bound keeps a runaway page from holding the host's memory.
  static constexpr std::size_t kCopyLimit = 4 * 1024 * 1024;

  // The copy of the session `generation`, replacing the one before.
  void keep(std::string copy, std::uint64_t generation);
  void drop();
  // The copy kept in `generation`; one of an ended session is dropped, never handed on.
  std::optional<std::string> copy_of(std::uint64_t generation);
  bool holds_copy() const;

  void note_restart(PageRestart restart);
  // Why the page was loaded again, told once.
  std::optional<PageRestart> take_restart();

 private:
  struct Copy {
    std::string text;
    std::uint64_t generation = 0;
  };
  mutable std::mutex lock_;
  std::optional<Copy> copy_;
  std::optional<PageRestart> restart_;
};

}  // namespace quillora

/*
 * Wraps an eventfd counter: posts add up and one wait consumes them all, so a post made before the
 * wait begins still ends it at once.
 */
#include "dictation/wakeup.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace quillora {

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

Wakeup::~Wakeup() { ::close(fd_); }

void Wakeup::post() noexcept {
  const std::uint64_t one = 1;
  // Only a counter at its maximum refuses, and then a wake is pending anyway.
  [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

void Wakeup::wait_for(std::chrono::milliseconds timeout) noexcept {
  pollfd entry{fd_, POLLIN, 0};
  // Any negative timeout waits without limit; others are capped at an hour, which fits poll's int.
  const auto ms = timeout.count() < 0 ? -1 : (timeout.count() > 3'600'000 ? 3'600'000 : timeout.count());
  if (::poll(&entry, 1, static_cast<int>(ms)) > 0) {
    // Reading resets the counter; otherwise the next poll would return immediately.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
  }
}

}  // namespace quillora
